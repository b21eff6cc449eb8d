#include "media/WavePlay.h"

#include <utility>

namespace vz {

bool TPlayerWave::PlayWave() {
    if (!audio_) return false;
    switch (WhereWave) {
        case TWhereWave::wwInRAM:
            return audio_->PlayWave(memory_, memorySize_, Loop);
        case TWhereWave::wwInFile: {
            Bytes data;
            try {
                data = ReadWholeFile(WaveName);
            } catch (const std::exception&) {
                return false;
            }
            // The output may still be reading the previous file's bytes: they
            // are freed only after the new sound has replaced it.
            Bytes previous = std::exchange(fileData_, std::move(data));
            return audio_->PlayWave(fileData_.data(), fileData_.size(), Loop);
        }
        case TWhereWave::wwInResource:
            return false;
    }
    return false;
}

bool TPlayerWave::StopWave() {
    if (!audio_) return false;
    audio_->Stop();
    return true;
}

}  // namespace vz
