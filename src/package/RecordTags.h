#pragma once
// The numbers a package stores to say what follows: record tags, the
// indices of the option block. Reader, writer, workbench and dumps all
// name them from here.
#include <cstddef>
#include <cstdint>

namespace vz {

// The int16 tag in front of each record of the decompressed package.
enum class RecordTag : int16_t {
    AnimationsInline = 128,  // slot and frame actions inline, frame images as bitmap files
    Sounds = 129,
    Options = 131,
    Menus = 132,        // captions and their actions
    MenuDetails = 133,  // parent captions and images
    PlayLists = 135,
    MenuFlags = 137,          // flags, colours and script ids
    AnimationsScripts = 138,  // slots as script ids, frame images as bitmap files
    Forms = 139,
    Scripts = 140,
    Variables = 143,
    TextTable = 144,
    End = 255,
    Character = 700,  // our own: title, about text, version, author, link; older players skip it
    AnimationsAlpha = 394,  // alpha bitmaps and stored shapes
    AnimationsIds = 650,    // as AnimationsAlpha, each animation also stores its id
};

constexpr int16_t TagOf(RecordTag tag) {
    return static_cast<int16_t>(tag);
}

// Indices into the option block; an option is set when its byte is 1.
// Indices not named here are not interpreted.
enum class PackageOption : uint8_t {
    StayOnTop = 0,  // offered and applied at start
    Draggable = 1,
    TrayIcon = 2,
    OfferRunOnStartup = 3,
    HideTaskbarButton = 4,
    HideHideItem = 6,
    HideMuteItem = 7,
    HideStayOnTopItem = 8,  // stay-on-top is still applied when StayOnTop is set
    HideUninstallItem = 9,
    NoRedrawOnClose = 10,
};

// The size of an option block that holds every named option.
constexpr size_t kOptionBlockSize = static_cast<size_t>(PackageOption::NoRedrawOnClose) + 1;

constexpr size_t OptionIndex(PackageOption option) {
    return static_cast<size_t>(option);
}

}  // namespace vz
