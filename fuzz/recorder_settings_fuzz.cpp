// The recorder's card files on arbitrary bytes. The first byte says which
// of the four settings files open; the next four are their bytes (a byte
// 0xFF stands for an empty file). The rest is cut at zero bytes into the
// six clock edits, then used as a drive-strings buffer and drive labels.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/recorder_settings.h"

using namespace recorder;

namespace {

class FuzzCard : public CardFiles {
public:
    FuzzCard(const uint8_t* bytes, unsigned opens) : bytes_(bytes), opens_(opens) {}
    bool ReadByte(const std::string& path, int* byte) override {
        if (at_ >= FILE_COUNT || !(opens_ & (1u << at_))) return false;
        if (path != SettingPath('R', SettingFileName(SettingFile(at_)))) __builtin_trap();
        *byte = bytes_[at_] == 0xFF ? -1 : bytes_[at_];
        ++at_;
        return true;
    }
    bool Write(const std::string& path, const void* data, size_t size, int* cause) override {
        written += std::string(static_cast<const char*>(data), size);
        *cause = 0;
        return (opens_ & 0x10) != 0;
    }
    void RunCommand(const std::string&) override {}
    std::string written;

private:
    const uint8_t* bytes_;
    unsigned opens_;
    int at_ = 0;
};

}  // namespace

// The save routines print the failures they meet; the fuzzer has no use
// for them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5 || size > 1 << 16) return 0;
    FuzzCard card(data + 1, data[0]);
    Settings s;
    const int read = LoadSettings(card, 'R', &s);
    if (read < 0 || read > FILE_COUNT) __builtin_trap();
    for (int f = FILE_FRAME; f < FILE_COUNT; ++f) {
        const int v = SettingOf(s, SettingFile(f));
        if (v < SETTING_LOW || v > SETTING_HIGH) __builtin_trap();
        if (RadioOfSetting(v) < 0) __builtin_trap();
    }
    if (SaveSettings(card, 'R', s) == 0 && card.written.size() != FILE_COUNT) __builtin_trap();

    // The clock edits: up to six zero-terminated texts from the rest.
    const size_t n = size - 5;
    std::unique_ptr<char[]> rest(new char[n + 1]);
    std::memcpy(rest.get(), data + 5, n);
    rest[n] = '\0';
    int values[6] = {0, 0, 0, 0, 0, 0};
    size_t at = 0;
    for (int i = 0; i < 6 && at <= n; ++i) {
        values[i] = ClockFieldValue(rest.get() + at);
        at += std::strlen(rest.get() + at) + 1;
    }
    ClockFields c;
    c.year = values[0], c.month = values[1], c.day = values[2];
    c.hour = values[3], c.minute = values[4], c.second = values[5];
    const std::string text = ClockText(c);
    if (ClockValid(c) && text.size() != 19) __builtin_trap();
    card.written.clear();
    const ClockResult result = SaveClock(card, 'R', c);
    if (result == ClockResult::Written && card.written.substr(card.written.size() - 19) != text)
        __builtin_trap();
    if (!ClockValid(c) && result != ClockResult::BadValue) __builtin_trap();

    // The rest again as GetLogicalDriveStrings' buffer, and as labels.
    const std::vector<std::string> roots =
        SplitDriveRoots(reinterpret_cast<const char*>(data + 5), n);
    std::vector<DriveInfo> drives;
    for (size_t i = 0; i < roots.size(); ++i) {
        if (roots[i].size() > 4) __builtin_trap();
        drives.push_back({roots[i][0], unsigned(roots[i].size() > 1 ? roots[i][1] & 7 : 2),
                          std::string(reinterpret_cast<const char*>(data + 5) + i, n - i)});
    }
    const DriveList list = BuildDriveList(drives);
    if (list.entries.size() > 26) __builtin_trap();
    if (list.recorderIndex >= int(list.entries.size())) __builtin_trap();
    for (const DriveEntry& e : list.entries) {
        if (e.text.size() > 2 + 10 + 5) __builtin_trap();
        if (!DriveListed(e.letter, DRIVE_KIND_REMOVABLE)) __builtin_trap();
    }
    uint8_t report[4];
    std::memcpy(report, data + 1, 4);
    const FormatReportAction a = ReadFormatReport(data[0] % 16, report);
    if (a.succeeded && !a.finished) __builtin_trap();
    return 0;
}
