#include "app/CharacterPartners.h"

#include "expr/SystemState.h"

namespace vz {

std::unique_ptr<SoundsPartner> AttachPartners(TfmZuna& zuna) {
    TCharacterSpeech& speech = InstallCharacterSpeech(zuna);
    SystemState().OwnWindows.push_back(int64_t(speech.Hint().Window().Id()));
    return std::make_unique<SoundsPartner>(speech);
}

}  // namespace vz
