// Text, speech, sound and variable actions. Until they are built their codes
// do nothing: this group registers no handler yet.
#include "script/ActionTable.h"

namespace vz {

void RegisterTextActions(ActionTable& table) {
    (void)table;
}

}  // namespace vz
