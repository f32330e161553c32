// The drive services asked off the window thread. A card pulled mid-query,
// or a network drive whose server is gone, can hold GetVolumeInformation
// (and even GetDriveType) for a long time; the window thread waits for the
// answers no longer than a bound of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/recorder_settings.h"

// How long the settings dialog's drive scan waits for all drives together:
// a card pulled mid-scan can hold the volume query.
const unsigned kDriveQueryBoundMs = 2000;

// Type and label of each drive letter, each asked on a worker of its own,
// waiting at most boundMs for them all. A drive whose type has not come in
// time is left out; one whose label has not come is listed without one.
// The answers keep the order of the letters.
std::vector<recorder::DriveInfo> QueryDrivesBounded(const std::vector<char>& letters,
                                                    unsigned boundMs);

// Whether the drive answers its free-space query within boundMs with a
// total size above 0 (a card that is in and readable).
bool DriveHasSpaceBounded(char letter, unsigned boundMs);

// The serial number of the volume whose root is given (a drive's "R:\" or
// a share's "\\server\share\"), waiting at most boundMs for its answer;
// false when it gave none in time.
bool VolumeSerialBounded(const std::string& root, unsigned boundMs, uint32_t* serial);
