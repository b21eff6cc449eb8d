#include "Dump.h"
#include "package/uZPF.h"

namespace zpf {

void DumpModel(const vz::TZPF&, Json& out) {
    for (const char* key : {"scripts", "animations", "sounds", "menus", "playlists", "variables",
                            "user_variables", "forms"})
        out[key] = Json::array();
}

}  // namespace zpf
