#pragma once
// Custom forms on the real desktop: a top-level Qt widget whose client area
// is a background picture, with Qt widgets as its controls. Package texts
// are converted from Windows-1252 here; the HTML view is a QTextBrowser; a
// movie cannot play on this desktop, so its control is a plain placeholder
// naming the movie file.
#include <memory>
#include <string>

#include "platform/FormControls.h"

namespace vz::qt {

class QtFormFactory : public IFormFactory {
public:
    std::unique_ptr<IFormWindow> CreateForm(const std::string& name) override;
};

}  // namespace vz::qt
