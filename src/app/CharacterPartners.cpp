/*
 * Installs the character's speech and lists its balloon window among the program's own windows.
 */
#include "app/CharacterPartners.h"


namespace vz {

CharacterSpeech& AttachPartners(TfmZuna& zuna) {
    CharacterSpeech& speech = InstallCharacterSpeech(zuna);
    zuna.State().OwnWindows.push_back(int64_t(speech.Hint().Window().Id()));
    return speech;
}

}  // namespace vz
