// The player controller: the one road from the window side to the media
// engine. It owns one engine player, keeps its own play state, the clip's
// data-track samples and the time text, and turns the engine's callbacks
// (engine threads) into private messages for the main dialog.
//
// The engine is reached through a table of its public operations and the
// windows through a small port, so the Win32 side is a thin binding and the
// logic runs natively against fakes.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/recorder_records.h"
#include "engine/media_info.h"
#include "engine/player.h"
#include "engine/win_outputs.h"

enum : uint32_t {
    WM_PLAYER_OPENED = 0x2401,
    WM_PLAYER_POSITION = 0x2402,
    WM_PLAYER_ENDOFSTREAM = 0x2403,
    WM_PLAYER_GPS = 0x2404,
    WM_PLAYER_GSENSOR = 0x2405,
    WM_PLAYER_BADFILE = 0x2406,
};

enum : int {
    CTRL_STATE_PLAYING = 1,
    CTRL_STATE_PAUSED = 2,
    CTRL_STATE_CLOSED = 3,
    CTRL_STATE_BUSY = 4,
    CTRL_STATE_STEPPING = 6,
    CTRL_STATE_RANGE_END = 7,
};

// Open's arguments by name: the no-wait flag (kept for its callers; the
// controller never waits in Open), the spare word, the start position in
// ms, and whether each status report is posted twice.
enum : int {
    CTRL_OPEN_WAIT = 0,
    CTRL_OPEN_NO_SPARE = 0,
    CTRL_OPEN_AT_START = 0,
    CTRL_OPEN_POST_ONCE = 0,
    CTRL_OPEN_POST_TWICE = 1,
};

// The engine operations the controller uses. `getState` (the engine state
// without clearing the kept error) and `getPosition` (the position as it
// stands, likewise) may be empty.
struct PlayerEngineApi {
    PlayerContext* (*create)(const PlayerCreateConfig*);
    void (*destroy)(PlayerContext*);
    int (*open)(PlayerContext*, const PlayerOpenParams*);
    int (*stop)(PlayerContext*);
    int (*pause)(PlayerContext*);
    int (*play)(PlayerContext*);
    int (*seek)(PlayerContext*, uint32_t positionMs, uint32_t exact);
    int (*stepForward)(PlayerContext*, uint32_t deltaMs, uint32_t mode);
    int (*stepBackward)(PlayerContext*, uint32_t deltaMs, uint32_t mode);
    int (*setSpeed)(PlayerContext*, uint32_t percent);
    int (*setAudioConfig)(PlayerContext*, const AudioOutConfig*);
    int (*setVideoConfig)(PlayerContext*, const VideoOutConfig*);
    int (*getVideoConfig)(PlayerContext*, VideoOutConfig*);
    void (*getStatus)(PlayerContext*, PlayerStatus*);
    int32_t (*getMediaInfo)(PlayerOpenParams*, MediaInfoSummary*, void*);
    int32_t (*readTextSample)(PlayerContext*, uint8_t*, uint32_t*, uint32_t*);
    const char* (*getErrorText)(int32_t);
    void (*getVersion)(uint32_t*, uint32_t*);
    void (*setTextCallback)(FrameTextCallback);
    int (*getState)(PlayerContext*, uint32_t* state);
    int (*getPosition)(PlayerContext*, uint32_t* positionMs);
};

// A window handle, pointer-sized.
typedef void* CtrlWindow;

class PlayerWindowPort {
public:
    virtual ~PlayerWindowPort() = default;
    virtual void Post(CtrlWindow wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
    // Returns after the window's thread handled the message.
    virtual void Send(CtrlWindow wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
    virtual bool IsEnabledWindow(CtrlWindow wnd) = 0;
    // ANSI code page to UTF-16 with its terminator; false when it does not fit.
    virtual bool ToWide(const char* text, char16_t* out, int capacity) = 0;
    virtual void Wait(uint32_t ms) = 0;
    // Handles messages sent to this thread by others, waiting up to ms for one.
    virtual void PumpSentMessages(uint32_t ms) = 0;
    virtual void Trace(const char* line) = 0;
};

enum : uint32_t {
    CTRL_PATH_MAX = 260,
    CTRL_TIME_TEXT = 128,
    CTRL_INFO_EXTRA = 104,
    // How long Close waits for the engine to come to rest, in pump steps of
    // CTRL_CLOSE_STEP_MS.
    CTRL_CLOSE_STEPS = 30000,
    CTRL_CLOSE_STEP_MS = 1,
    // How long a key's step waits, in pump steps of CTRL_CLOSE_STEP_MS, for
    // the step before it to be on the screen and for the engine to take a
    // seek again.
    CTRL_KEY_WAIT_STEPS = 1000,
};

enum : int32_t {
    // How far short of its duration a clip with pictures may reach its end
    // and still count as played through.
    CTRL_CUT_MARGIN_MS = 1000,
};

// True when a clip with pictures reached its end at endMs well before its
// duration: its index promises samples that its media data does not hold
// (a recording cut short), and the engine stopped at the last one it had.
bool ClipEndedShort(int32_t durationMs, int32_t endMs);

// "mm:ss/mm:ss", or "hh:mm:ss/hh:mm:ss" from a duration of one hour.
void FormatTimeText(char* out, size_t outSize, int32_t durationMs, int32_t positionMs);

// What GetClipInfo tells about the open clip.
struct CtrlClipInfo {
    char fileName[CTRL_PATH_MAX];  // after the path's last backslash
    char duration[16];             // "mm:ss", or "hh:mm:ss" from one hour
    char pictureSize[32];          // "640 x 480"
    char videoCodec[16];           // "0x%08X" of the codec tags
    char audioCodec[16];
    uint32_t frameRate;   // of the first video track
    uint32_t sampleRate;  // of the first audio track
    uint32_t channels;
};

class CPlayerCtrl {
public:
    CPlayerCtrl(const PlayerEngineApi* api, PlayerWindowPort* port);
    virtual ~CPlayerCtrl();
    CPlayerCtrl(const CPlayerCtrl&) = delete;
    CPlayerCtrl& operator=(const CPlayerCtrl&) = delete;

    // The process's instance, built on first use from the default bindings.
    static void SetDefaultBindings(const PlayerEngineApi* api, PlayerWindowPort* port);
    static CPlayerCtrl* GetInstance();
    static void DestroyInstance();

    int Open(const char* path, int noWait, int spare, int startMs, int postTwice);
    void Close();
    int Pause();
    int Play();
    int Seek(int positionMs);
    int SeekFlagged(int positionMs);
    // Left and Right: `count` steps of deltaMs (a key's repeat count; below
    // 1 counts as 1), each an exact seek from where the step before put the
    // clip, once that step's picture is on the screen; `sliderMs` is the
    // position used when the engine cannot say where it stands. Returns the
    // steps the engine took.
    int KeyStep(int deltaMs, int count, int sliderMs);
    int SetVolume(int percent);
    int SetSpeed(int percent);
    int SetWindows(CtrlWindow notifyWnd, CtrlWindow videoWnd);
    int GetState() const { return m_nState.load(); }
    const char* GetTimeText() const { return m_szTimeText; }
    int GetPosition() const { return int(m_nPosition.load()); }
    const char* GetLastErrorText();
    // The main dialog asks this when a position report carries the range-end
    // state: true only while the engine is at the end of the clip, and once
    // per clip (again after a seek), so a stale or repeated report is not
    // taken for the end of the next clip.
    bool TakeRangeEnd();

    int StepForward();
    int StepBackward();
    int SetVideoDevice(int value);
    int SetVideoShowFlag(int value);
    int SetVideoParam(int value);
    int GetVideoParam() const { return m_nVideoParam; }
    int GetVideoConfig(int* device, int* param);
    void SetAuxFlag(int value) { m_nAuxFlag = value; }
    int GetAuxFlag() const { return m_nAuxFlag; }
    bool IsAudioOnly() const;
    bool GetVideoSize(int* width, int* height) const;
    int GetEngineVersion() const;
    int GetReserved() const { return 0; }
    // Fills the record from the path last opened and the clip's summary;
    // returns 1.
    int GetClipInfo(CtrlClipInfo* info) const;

    // True once the video output has drawn a picture of the clip now open
    // (it calls the frame-text callback for each picture it draws); false
    // after Open and after Close, until then.
    bool HasDrawnPicture() const { return m_bPictureDrawn.load(); }

    uint32_t GetVolume() const { return m_nVolume; }
    const TextSampleTable& Samples() const { return *m_samples; }
    const MediaInfoSummary& Info() const { return m_info; }

    // The engine's callbacks; `user` is the controller.
    static void OnOpened(void* user);
    static void OnStatusChange(void* user);
    static void OnEndOfStream(void* user);
    // The video output's per-frame callback; goes to the controller that
    // registered it last.
    static void OnFrameText(uint32_t* timeMs, char* text, uint32_t* length);

    void Opened();
    // A status report. A seek the engine has carried out since the last
    // one (the engine no longer in its seek state) marks its first picture:
    // that picture, not one decoded before the seek and drawn meanwhile,
    // takes the records due at its time.
    void StatusChange();
    void EndOfStream();
    void FrameText(uint32_t* timeMs, char* text, uint32_t* length);
    // The frame text of the first picture after a seek.
    void SoughtFrameText(uint32_t timeMs, char* text, uint32_t* length);

private:
    // Destroys the engine player once; later calls find none.
    void ReleaseEngine();
    void KeepError(const PlayerStatus& status);
    void RebuildTimeText();
    void ReadSamples();
    int SeekWith(int positionMs, uint32_t exact);
    // Waits, handling sent messages, until the picture of the last key's
    // step is drawn (or it draws none) and the engine takes a seek; false
    // when the clip is closed or the engine ended.
    bool WaitForKeyStep();
    // After a stop: waits until the engine's status thread has ended,
    // handling the messages it sends meanwhile.
    void WaitUntilIdle();

    const PlayerEngineApi* m_api;
    PlayerWindowPort* m_port;

    char m_szLastText[TEXT_SAMPLE_BYTES + 1] = {};
    int m_nLastLength = 0;
    int m_nLastResult = 0;
    uint32_t m_nLastTime = 0;
    TextSampleTable* m_samples;
    MediaInfoSummary m_info = {};
    PlayerStatus m_status = {};
    std::atomic<int> m_nState{CTRL_STATE_CLOSED};
    std::atomic<uint32_t> m_nPosition{0};
    std::atomic<bool> m_bRangeEndTaken{false};
    std::atomic<bool> m_bPictureDrawn{false};
    // Seeks: accepted by the engine (window thread), carried out by it
    // (status thread), and the last one whose picture was drawn (the
    // thread that draws). The next picture drawn after a seek carried out
    // takes the mark (m_bSought).
    std::atomic<uint32_t> m_nSeekSerial{0};
    std::atomic<uint32_t> m_nDoneSerial{0};
    std::atomic<uint32_t> m_nShownSerial{0};
    std::atomic<bool> m_bSought{false};
    // The seek of the last key's step (window thread).
    uint32_t m_nKeySerial = 0;
    int m_nAuxFlag = 0;
    int m_nVideoParam = 1;
    CtrlWindow m_hNotifyWnd = nullptr;
    CtrlWindow m_hVideoWnd = nullptr;
    char m_szPath[CTRL_PATH_MAX] = {};
    char16_t m_wszOpenPath[CTRL_PATH_MAX] = {};
    uint32_t m_nOpenReserved = 0;
    PlayerContext* m_hEngine = nullptr;
    PlayerOpenParams m_openParams = {};
    uint8_t m_infoExtra[CTRL_INFO_EXTRA] = {};
    uint32_t m_nVolume = 0xFFFFFFFFu;
    int m_bPostTwice = 0;
    std::atomic<int32_t> m_nLastError{0};
    std::atomic<int32_t> m_nErrorPosition{0};
    char m_szErrorText[CTRL_PATH_MAX] = {};
    char m_szTimeText[CTRL_TIME_TEXT] = {};
    SampleCursor m_cursor;
};
