#include "app/CharacterPartners.h"

#include "expr/SystemState.h"

namespace vz {

TCharacterSpeech& AttachPartners(TfmZuna& zuna) {
    TCharacterSpeech& speech = InstallCharacterSpeech(zuna);
    SystemState().OwnWindows.push_back(int64_t(speech.Hint().Window().Id()));
    return speech;
}

}  // namespace vz
