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
    // Posted (wParam and lParam 0): the seek the controller kept back may go
    // now (SendKeptSeek): the last seek is shown, and the engine takes
    // seeks. One is queued at a time, whatever brought it.
    WM_PLAYER_READY = 0x2407,
};

enum : int {
    CTRL_STATE_PLAYING = 1,
    CTRL_STATE_PAUSED = 2,
    CTRL_STATE_CLOSED = 3,
    CTRL_STATE_BUSY = 4,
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

// The engine operations the controller uses. `seek` carries the seek's
// serial, which `seekDone` reports once the engine has carried the seek out
// (the pictures drawn from then on are of it). `getState` (the engine state
// without clearing the kept error), `getPosition` (the position as it
// stands, likewise), `playsPictures` (whether the engine draws the open
// clip's pictures: it plays only the sound of a clip whose video it cannot
// decode) and `seekDone` may be empty; without `seekDone` a seek counts as
// carried out once the engine has taken it.
struct PlayerEngineApi {
    PlayerContext* (*create)(const PlayerCreateConfig*);
    void (*destroy)(PlayerContext*);
    int (*open)(PlayerContext*, const PlayerOpenParams*);
    int (*stop)(PlayerContext*);
    int (*pause)(PlayerContext*);
    int (*play)(PlayerContext*);
    int (*seek)(PlayerContext*, uint32_t positionMs, uint32_t exact, uint32_t serial);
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
    int (*playsPictures)(PlayerContext*, uint32_t* yes);
    uint32_t (*seekDone)(PlayerContext*);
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
    int Play() { return m_api->play(m_hEngine) ? 1 : 0; }
    int Seek(int positionMs);
    int SeekFlagged(int positionMs);
    // Left and Right: `count` steps of deltaMs (a key's repeat count; below
    // 1 counts as 1), an exact seek from where the step before put the
    // clip. The seek goes at once when the engine has shown the last one;
    // otherwise the steps are kept, added to those kept before, and go as
    // one seek when it has (WM_PLAYER_READY). `repeat`: the key was down
    // before (a held key's repeat); once the clip has ended since the key
    // went down, its repeats step no more. Returns the steps taken in, 0
    // when closed or the held key has reached the end.
    int KeyStep(int deltaMs, int count, bool repeat);
    // The seek slider's thumb: a seek to positionMs that goes, as the keys'
    // steps do, once the engine has shown the seek before it; of positions
    // asked meanwhile only the latest goes, and it replaces kept steps. 0
    // when closed.
    int SeekLatest(int positionMs);
    // Sends the seek kept back when the engine can take it: the window
    // thread's answer to WM_PLAYER_READY (and to each new key or thumb
    // position). A kept seek that the engine will not take any more (the
    // clip closed, ended or failed; keys' steps from before the clip's end,
    // or steps that sum to nothing) is dropped.
    void SendKeptSeek();
    // True while a seek is kept back or not yet shown.
    bool IsSeekUnderWay() const { return m_nKeptFrom.load() != KEPT_NONE || !IsSeekShown(); }
    // True while a seek from the thumb is: the position reports until then
    // are from before it.
    bool IsThumbSeekUnderWay() const;
    int SetVolume(int percent);
    // Hands the speed (below 1: 10) to the engine, which returns at once:
    // the sound written from then on plays at it, and the clock follows
    // when that sound plays.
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
    // The open clip's samples, all of them, once the clip has opened; none
    // before.
    const TextSampleTable& Samples() const { return *m_shownSamples.load(); }
    const MediaInfoSummary& Info() const { return m_info; }

    // The engine's callbacks; `user` is the controller.
    static void OnOpened(void* user);
    static void OnStatusChange(void* user);
    static void OnEndOfStream(void* user);
    // The video output's per-frame callback; goes to the controller that
    // registered it last.
    static void OnFrameText(uint32_t* timeMs, char* text, uint32_t* length);

    void Opened();
    // A status report: the position and the controller's play state go to
    // the notify window, and a kept seek is told when it may go.
    void StatusChange();
    void EndOfStream();
    void FrameText(uint32_t* timeMs, char* text, uint32_t* length);

private:
    // Destroys the engine player once; later calls find none.
    void ReleaseEngine();
    void KeepError(const PlayerStatus& status);
    void RebuildTimeText();
    void ReadSamples();
    // Posts a picture's records, the position first, and puts the date of
    // its G-sensor record on the picture; clears the overlay when it has
    // none. The trace names the record the lookup stands on.
    void PostRecords(uint32_t timeMs, const SoughtSamples& due, char* text, uint32_t* length);
    int SeekWith(int positionMs, uint32_t exact);
    bool PlaysPictures() const;
    // The serial of the last seek the engine carried out.
    uint32_t SeekDone() const;
    // True once the last seek the engine took is shown: the first picture
    // drawn after the engine carried it out, or, when the engine draws no
    // pictures, carried out.
    bool IsSeekShown() const;
    // The position a report or a step goes from: the engine's, but where a
    // seek to the nearest key picture left the engine's clock standing
    // before the picture it showed (a picture decoded ahead of those shown
    // before it), that picture's time while the clock stays there.
    uint32_t ShownPosition(uint32_t engineMs) const;
    // The first picture of a seek to the nearest key picture is drawn at
    // timeMs: notes where it landed.
    void NoteLanding(uint32_t serial, uint32_t timeMs);
    // What SendKeptSeek does with the seek kept back, as things stand.
    enum KeptVerdict { KEPT_WAITS, KEPT_GOES, KEPT_DROPPED };
    KeptVerdict JudgeKeptSeek() const;
    void DropKeptSeek();
    // Posts WM_PLAYER_READY unless one is still queued.
    void PostReady();
    // After a stop: waits until the engine's status thread has ended,
    // handling the messages it sends meanwhile.
    void WaitUntilIdle();

    const PlayerEngineApi* m_api;
    PlayerWindowPort* m_port;

    char m_szLastText[TEXT_SAMPLE_BYTES + 1] = {};
    int m_nLastLength = 0;
    int m_nLastResult = 0;
    uint32_t m_nLastTime = 0;
    // Filled on the status thread while the clip opens, shown only once
    // full: the window thread may read the table meanwhile.
    TextSampleTable m_samples;
    const TextSampleTable m_noSamples;
    std::atomic<const TextSampleTable*> m_shownSamples{&m_noSamples};
    MediaInfoSummary m_info = {};
    PlayerStatus m_status = {};
    std::atomic<int> m_nState{CTRL_STATE_CLOSED};
    std::atomic<uint32_t> m_nPosition{0};
    std::atomic<bool> m_bRangeEndTaken{false};
    std::atomic<bool> m_bPictureDrawn{false};
    // The stepping state. Each seek goes to the engine with the next serial:
    // the last one the engine took (window thread), and the last one shown
    // (the drawing thread; the window thread while no engine thread runs).
    std::atomic<uint32_t> m_nAsked{0};
    std::atomic<uint32_t> m_nShown{0};
    // The seek kept back until the last one is shown (the window thread
    // writes it): where it goes from (none, where the clip stands, or the
    // thumb's position) and the keys' steps added to that.
    enum : int { KEPT_NONE = -2, KEPT_HERE = -1 };
    std::atomic<int> m_nKeptFrom{KEPT_NONE};
    int m_nKeptSteps = 0;
    // The serial of the last seek sent to the nearest key picture (0 when
    // the last one sent was exact), and where such a seek landed: the
    // engine's clock (low half) and the picture's time (high half), for the
    // seek of serial m_nLandingSerial (0: none).
    std::atomic<uint32_t> m_nInexactSerial{0};
    std::atomic<uint64_t> m_nLanding{0};
    std::atomic<uint32_t> m_nLandingSerial{0};
    // A WM_PLAYER_READY is queued.
    std::atomic<bool> m_bReadyPosted{false};
    // The last seek sent came from the thumb (window thread).
    bool m_bThumbAsked = false;
    // Ends of clips the engine reported (the range end, the end of
    // stream), and their count when the keys last went down (window
    // thread).
    std::atomic<uint32_t> m_nEnds{0};
    uint32_t m_nKeyEnds = 0;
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
