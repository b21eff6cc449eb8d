#pragma once
// The demo character's music and jingle, written as small four-channel
// tracker modules (the "M.K." layout) from instruments synthesised here.
#include <string>

// A calm looping tune of about 10 seconds for the background.
bool WriteTune(const std::string& path);
// A short rising bell jingle that ends by itself.
bool WriteSparkle(const std::string& path);
