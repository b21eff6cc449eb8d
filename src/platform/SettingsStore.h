#pragma once
// The per-user settings store (keys with sub-key paths and named values).
// Defined with the settings helpers.
