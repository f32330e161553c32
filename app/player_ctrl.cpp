#include "app/player_ctrl.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

const PlayerEngineApi* g_defaultApi = nullptr;
PlayerWindowPort* g_defaultPort = nullptr;
CPlayerCtrl* g_instance = nullptr;
// The controller that registered the frame-text callback last.
std::atomic<CPlayerCtrl*> g_frameTextTarget{nullptr};

// Serial a came after serial b (they wrap).
bool Later(uint32_t a, uint32_t b) { return int32_t(a - b) > 0; }

void SplitTime(int32_t ms, int* h, int* m, int* s) {
    *h = *m = *s = 0;
    if (ms <= 0) return;
    *h = ms / 3600000;
    *m = (ms / 60000) % 60;
    *s = ms / 1000 - (ms / 60000) * 60;
}

}  // namespace

bool ClipEndedShort(int32_t durationMs, int32_t endMs) {
    if (durationMs <= 0 || endMs < 0) return false;
    return int64_t(endMs) + CTRL_CUT_MARGIN_MS < int64_t(durationMs);
}

void FormatTimeText(char* out, size_t outSize, int32_t durationMs, int32_t positionMs) {
    int dh, dm, ds, ph, pm, ps;
    SplitTime(durationMs, &dh, &dm, &ds);
    SplitTime(positionMs, &ph, &pm, &ps);
    if (dh < 1)
        std::snprintf(out, outSize, "%02d:%02d/%02d:%02d", pm, ps, dm, ds);
    else
        std::snprintf(out, outSize, "%02d:%02d:%02d/%02d:%02d:%02d", ph, pm, ps, dh, dm, ds);
}

CPlayerCtrl::CPlayerCtrl(const PlayerEngineApi* api, PlayerWindowPort* port)
    : m_api(api), m_port(port) {
    FormatTimeText(m_szTimeText, sizeof(m_szTimeText), 0, 0);

    PlayerCreateConfig config = {};
    config.onOpened = &CPlayerCtrl::OnOpened;
    config.onEnded = &CPlayerCtrl::OnEndOfStream;
    config.onStatus = &CPlayerCtrl::OnStatusChange;
    config.user = this;
    m_hEngine = m_api->create(&config);

    VideoOutConfig video = {};
    video.flags = VIDEO_CONFIG_DEVICE | VIDEO_CONFIG_WINDOW | VIDEO_CONFIG_ASPECT;
    video.fields[VIDEO_FIELD_DEVICE] = PLAYER_VIDEO_OUTPUT_DDRAW;
    video.fields[VIDEO_FIELD_WINDOW] = reinterpret_cast<uintptr_t>(m_hVideoWnd);
    video.fields[VIDEO_FIELD_ASPECT_MODE] = VIDEO_ASPECT_SOURCE;
    m_api->setVideoConfig(m_hEngine, &video);

    AudioOutConfig audio = {};
    audio.flags = AUDIO_CONFIG_DEVICE | AUDIO_CONFIG_VOLUME;
    audio.fields[AUDIO_FIELD_DEVICE] = PLAYER_AUDIO_OUTPUT_WAVE;
    audio.fields[AUDIO_FIELD_VOLUME] = m_nVolume;
    m_api->setAudioConfig(m_hEngine, &audio);
}

CPlayerCtrl::~CPlayerCtrl() {
    // The engine's threads call back into this object until the player is
    // gone, so it goes first.
    ReleaseEngine();
    CPlayerCtrl* self = this;
    g_frameTextTarget.compare_exchange_strong(self, nullptr);
}

void CPlayerCtrl::SetDefaultBindings(const PlayerEngineApi* api, PlayerWindowPort* port) {
    g_defaultApi = api;
    g_defaultPort = port;
}

CPlayerCtrl* CPlayerCtrl::GetInstance() {
    if (!g_instance && g_defaultApi && g_defaultPort)
        g_instance = new (std::nothrow) CPlayerCtrl(g_defaultApi, g_defaultPort);
    return g_instance;
}

void CPlayerCtrl::DestroyInstance() {
    if (!g_instance) return;
    // The engine's threads must be gone before the player is freed.
    g_instance->Close();
    g_instance->ReleaseEngine();
    delete g_instance;
    g_instance = nullptr;
}

void CPlayerCtrl::ReleaseEngine() {
    if (!m_hEngine) return;
    // Its status thread may still report while the player goes: the
    // handle stays valid until it is gone.
    m_api->destroy(m_hEngine);
    m_hEngine = nullptr;
}

int CPlayerCtrl::Open(const char* path, int noWait, int spare, int startMs, int postTwice) {
    if (m_nState.load() != CTRL_STATE_CLOSED) return 0;
    m_bPostTwice = 0;
    const size_t len = path ? std::strlen(path) : 0;
    if (len >= sizeof(m_szPath)) {
        // Longer than the path buffers: refused, not cut to another name.
        Close();
        return 0;
    }
    std::memcpy(m_szPath, path ? path : "", len + 1);
    if (!m_port->IsEnabledWindow(m_hVideoWnd) || len == 0) {
        Close();
        return 0;
    }
    std::memset(&m_openParams, 0, sizeof(m_openParams));
    if (!m_port->ToWide(m_szPath, m_wszOpenPath, int(CTRL_PATH_MAX))) {
        Close();
        return 0;
    }
    m_openParams.fileName = m_wszOpenPath;
    m_nOpenReserved = 0;
    m_openParams.opaque = &m_nOpenReserved;
    m_openParams.startMs = uint32_t(startMs);
    m_openParams.rewindAtEnd = 1;
    // Always without waiting: a stop must never wait for the status thread,
    // which may itself be waiting for the window thread in a sent message.
    // Close waits instead, handling those messages.
    (void)noWait;
    m_openParams.noWait = 1;
    m_bPostTwice = postTwice;
    // No engine thread runs: the last clip's samples go.
    m_shownSamples = &m_noSamples;
    m_samples.Clear();
    m_bRangeEndTaken = false;
    m_bPictureDrawn = false;
    // Nothing runs in the engine now: the seeks of the last clip are over.
    m_nShown = m_nAsked.load();
    m_nLandingSerial = 0;
    DropKeptSeek();
    return m_api->open(m_hEngine, &m_openParams);
}

void CPlayerCtrl::Close() {
    if (m_nAuxFlag) m_nAuxFlag = 0;
    if (m_hEngine) {
        m_api->stop(m_hEngine);
        WaitUntilIdle();
    }
    // The engine draws nothing more of this clip.
    m_bPictureDrawn = false;
    m_nLandingSerial = 0;
    DropKeptSeek();
    m_nState = CTRL_STATE_CLOSED;
    FormatTimeText(m_szTimeText, sizeof(m_szTimeText), 0, 0);
}

void CPlayerCtrl::WaitUntilIdle() {
    for (uint32_t step = 0; step < CTRL_CLOSE_STEPS; ++step) {
        uint32_t state;
        if (m_api->getState) {
            if (m_api->getState(m_hEngine, &state) < 0) return;
        } else {
            // The status read clears the engine's error: keep it here.
            PlayerStatus status = {};
            m_api->getStatus(m_hEngine, &status);
            KeepError(status);
            state = status.state;
        }
        if (state == PLAYER_STATE_IDLE) return;
        m_port->PumpSentMessages(CTRL_CLOSE_STEP_MS);
    }
}

int CPlayerCtrl::Pause() {
    const int state = m_nState.load();
    if (!m_hEngine) return 1;
    if (state == CTRL_STATE_PLAYING) {
        m_api->pause(m_hEngine);
        m_nState = CTRL_STATE_PAUSED;
    } else if ((state == CTRL_STATE_BUSY || state == CTRL_STATE_PAUSED) &&
               m_api->pause(m_hEngine)) {
        // On the way to play (an open, a seek of the playing clip): the
        // engine takes the pause as the state to resume in once ready. A
        // clip paused already refuses it.
        m_nState = CTRL_STATE_PAUSED;
    }
    return 1;
}

int CPlayerCtrl::SeekWith(int positionMs, uint32_t exact) {
    if (m_nState.load() == CTRL_STATE_CLOSED) return 0;
    const int duration = int(m_info.duration);
    if (positionMs > duration) positionMs = duration;
    if (positionMs < 0) positionMs = 0;
    // The serial goes with the request: the engine may carry the seek out,
    // and draw its picture, before the call returns.
    const uint32_t serial = m_nAsked.load() + 1;
    m_nInexactSerial = exact ? 0 : serial;
    const int r = m_api->seek(m_hEngine, uint32_t(positionMs), exact, serial);
    // Moving away from the end arms the range end again.
    if (r) {
        m_bRangeEndTaken = false;
        m_nAsked = serial;
    }
    return r;
}

int CPlayerCtrl::Seek(int positionMs) { return SeekWith(positionMs, 0); }
int CPlayerCtrl::SeekFlagged(int positionMs) { return SeekWith(positionMs, 1); }

namespace {

// The engine takes a seek in these states.
bool TakesSeek(uint32_t state) {
    return state == PLAYER_STATE_PLAYING || state == PLAYER_STATE_PAUSED ||
           state == PLAYER_STATE_STEP || state == PLAYER_STATE_RANGE_END;
}

// On the way from an open, a seek, a pause or a play to one of those.
bool OnTheWay(uint32_t state) {
    switch (state) {
        case PLAYER_STATE_OPEN:
        case PLAYER_STATE_OPENED:
        case PLAYER_STATE_BUFFER_START:
        case PLAYER_STATE_BUFFERING:
        case PLAYER_STATE_READY:
        case PLAYER_STATE_PLAY:
        case PLAYER_STATE_PAUSE:
        case PLAYER_STATE_SEEK: return true;
        default: return false;
    }
}

}  // namespace

bool CPlayerCtrl::PlaysPictures() const {
    uint32_t yes;
    if (m_api->playsPictures && m_api->playsPictures(m_hEngine, &yes) >= 0) return yes != 0;
    return m_info.videoCount != 0;
}

uint32_t CPlayerCtrl::SeekDone() const {
    return m_api->seekDone ? m_api->seekDone(m_hEngine) : m_nAsked.load();
}

bool CPlayerCtrl::IsSeekShown() const {
    const uint32_t asked = m_nAsked.load();
    return !Later(asked, m_nShown.load()) || (!Later(asked, SeekDone()) && !PlaysPictures());
}

uint32_t CPlayerCtrl::ShownPosition(uint32_t engineMs) const {
    // Only for the last seek asked: any seek after it moves the clock anew.
    const uint32_t serial = m_nLandingSerial.load();
    if (serial == 0 || serial != m_nAsked.load()) return engineMs;
    const uint64_t landing = m_nLanding.load();
    return uint32_t(landing) == engineMs ? uint32_t(landing >> 32) : engineMs;
}

void CPlayerCtrl::NoteLanding(uint32_t serial, uint32_t timeMs) {
    // The clock stands at the key picture's place in the file, which comes
    // before its time where pictures shown before it are decoded after it.
    // At the clip's end the clock stands past the last picture: that is
    // where the clip is.
    uint32_t clockMs;
    if (!m_api->getPosition || m_api->getPosition(m_hEngine, &clockMs) < 0 || timeMs <= clockMs)
        return;
    m_nLanding = uint64_t(clockMs) | uint64_t(timeMs) << 32;
    m_nLandingSerial = serial;
}

void CPlayerCtrl::DropKeptSeek() {
    m_nKeptFrom = KEPT_NONE;
    m_nKeptSteps = 0;
}

void CPlayerCtrl::PostReady() {
    if (!m_bReadyPosted.exchange(true)) m_port->Post(m_hNotifyWnd, WM_PLAYER_READY, 0, 0);
}

int CPlayerCtrl::KeyStep(int deltaMs, int count, bool repeat) {
    if (count < 1) count = 1;
    if (m_nState.load() == CTRL_STATE_CLOSED) return 0;
    // A key held on past the clip's end (its range end, its end of stream)
    // steps no more: it would go on from where the engine put the clip
    // then, its start or the next clip's. Pressed again, it steps.
    const uint32_t ends = m_nEnds.load();
    if (!repeat) {
        m_nKeyEnds = ends;
    } else if (ends != m_nKeyEnds) {
        if (m_nKeptFrom.load() == KEPT_HERE) DropKeptSeek();
        return 0;
    }
    m_nKeptSteps += deltaMs * count;
    if (m_nKeptFrom.load() == KEPT_NONE) m_nKeptFrom = KEPT_HERE;
    SendKeptSeek();
    return count;
}

int CPlayerCtrl::SeekLatest(int positionMs) {
    if (m_nState.load() == CTRL_STATE_CLOSED) return 0;
    m_nKeptSteps = 0;
    m_nKeptFrom = positionMs > 0 ? positionMs : 0;
    SendKeptSeek();
    return 1;
}

bool CPlayerCtrl::IsThumbSeekUnderWay() const {
    return m_nKeptFrom.load() >= 0 || (m_bThumbAsked && !IsSeekShown());
}

CPlayerCtrl::KeptVerdict CPlayerCtrl::JudgeKeptSeek() const {
    const int from = m_nKeptFrom.load();
    uint32_t state = PLAYER_STATE_PAUSED;
    const bool known = !m_api->getState || m_api->getState(m_hEngine, &state) >= 0;
    // Dropped: the clip closed; the engine ended, failed or stopped, so no
    // seek will be taken; or keys' steps from where the clip stands that
    // sum to nothing, or were pressed before the clip's end (they would go
    // on from where the engine put the clip then).
    const bool dropped = m_nState.load() == CTRL_STATE_CLOSED || !known ||
                         (!TakesSeek(state) && !OnTheWay(state)) ||
                         (from == KEPT_HERE && (m_nKeptSteps == 0 || m_nEnds.load() != m_nKeyEnds));
    if (dropped) return KEPT_DROPPED;
    // It waits for the picture of the last seek (the drawing thread says
    // when), then for a state that takes a seek (the next report says when).
    return TakesSeek(state) && IsSeekShown() ? KEPT_GOES : KEPT_WAITS;
}

void CPlayerCtrl::SendKeptSeek() {
    // Cleared before anything is read: a thread that finds the seek shown
    // after this posts again.
    m_bReadyPosted = false;
    const int from = m_nKeptFrom.load();
    KeptVerdict verdict = from == KEPT_NONE ? KEPT_WAITS : JudgeKeptSeek();
    if (verdict == KEPT_GOES) {
        // From where the last step put the clip: its target, or the
        // picture it went on to. The last report may be older. The keys'
        // steps are exact; the thumb's position alone is not.
        int targetMs = from;
        uint32_t position;
        if (from == KEPT_HERE) {
            targetMs = GetPosition();
            if (m_api->getPosition && m_api->getPosition(m_hEngine, &position) >= 0)
                targetMs = int(ShownPosition(position));
        }
        const bool sent = SeekWith(targetMs + m_nKeptSteps, m_nKeptSteps != 0 ? 1u : 0u) != 0;
        if (sent) m_bThumbAsked = from >= 0;
        verdict = sent ? KEPT_DROPPED : KEPT_WAITS;
    }
    if (verdict == KEPT_DROPPED) DropKeptSeek();
}

int CPlayerCtrl::SetVolume(int percent) {
    // Outside 0..100 the level would spill into the other channel's half.
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    const uint32_t level = uint32_t(percent) * 65535u / 100u;
    m_nVolume = level | level << 16;
    AudioOutConfig audio = {};
    audio.flags = AUDIO_CONFIG_VOLUME;
    audio.fields[AUDIO_FIELD_VOLUME] = m_nVolume;
    return m_api->setAudioConfig(m_hEngine, &audio);
}

int CPlayerCtrl::SetSpeed(int percent) {
    m_api->setSpeed(m_hEngine, uint32_t(percent < 1 ? 10 : percent));
    return 1;
}

int CPlayerCtrl::SetWindows(CtrlWindow notifyWnd, CtrlWindow videoWnd) {
    if (!notifyWnd || !videoWnd) return 0;
    m_hNotifyWnd = notifyWnd;
    m_hVideoWnd = videoWnd;
    VideoOutConfig video = {};
    video.flags = VIDEO_CONFIG_WINDOW;
    video.fields[VIDEO_FIELD_WINDOW] = reinterpret_cast<uintptr_t>(videoWnd);
    return m_api->setVideoConfig(m_hEngine, &video);
}

const char* CPlayerCtrl::GetLastErrorText() {
    m_port->Post(m_hNotifyWnd, WM_PLAYER_BADFILE, 0, 0);
    const int32_t error = m_nLastError.load();
    const int32_t at = m_nErrorPosition.load();
    if (error != 0 && (at == 0 || at == int32_t(m_openParams.startMs))) {
        const char* text = m_api->getErrorText(error);
        std::snprintf(m_szErrorText, sizeof(m_szErrorText), "%s", text ? text : "");
        m_nLastError = 0;
        return m_szErrorText;
    }
    return nullptr;
}

bool CPlayerCtrl::TakeRangeEnd() {
    bool atEnd = m_nState.load() == CTRL_STATE_RANGE_END;
    uint32_t state;
    if (atEnd && m_api->getState && m_api->getState(m_hEngine, &state) >= 0)
        atEnd = state == PLAYER_STATE_RANGE_END;
    if (!atEnd) return false;
    return !m_bRangeEndTaken.exchange(true);
}

int CPlayerCtrl::SetVideoDevice(int value) {
    VideoOutConfig video = {};
    video.flags = VIDEO_CONFIG_DEVICE;
    video.fields[VIDEO_FIELD_DEVICE] = uintptr_t(value);
    return m_api->setVideoConfig(m_hEngine, &video);
}

int CPlayerCtrl::SetVideoShowFlag(int value) {
    VideoOutConfig video = {};
    video.flags = VIDEO_CONFIG_SHOW;
    video.fields[VIDEO_FIELD_SHOW] = uintptr_t(value);
    return m_api->setVideoConfig(m_hEngine, &video);
}

int CPlayerCtrl::SetVideoParam(int value) {
    m_nVideoParam = value;
    VideoOutConfig video = {};
    video.flags = VIDEO_CONFIG_ASPECT;
    video.fields[VIDEO_FIELD_ASPECT_MODE] = uintptr_t(value);
    return m_api->setVideoConfig(m_hEngine, &video);
}

int CPlayerCtrl::GetVideoConfig(int* device, int* param) {
    VideoOutConfig video = {};
    m_api->getVideoConfig(m_hEngine, &video);
    if (device) *device = int(video.fields[VIDEO_FIELD_DEVICE]);
    if (param) *param = int(video.fields[VIDEO_FIELD_ASPECT_MODE]);
    return int(video.fields[VIDEO_FIELD_ASPECT_MODE]);
}

bool CPlayerCtrl::IsAudioOnly() const { return m_info.videoCount == 0 && m_info.audioCount > 0; }

bool CPlayerCtrl::GetVideoSize(int* width, int* height) const {
    if (m_nState.load() == CTRL_STATE_CLOSED || IsAudioOnly()) return false;
    *width = int(m_info.video[0].width);
    *height = int(m_info.video[0].height);
    return true;
}

int CPlayerCtrl::GetEngineVersion() const {
    uint32_t a = 0, b = 0;
    m_api->getVersion(&a, &b);
    return int(b);
}

int CPlayerCtrl::GetClipInfo(CtrlClipInfo* info) const {
    std::memset(info, 0, sizeof(*info));
    const char* slash = std::strrchr(m_szPath, '\\');
    std::snprintf(info->fileName, sizeof(info->fileName), "%s", slash ? slash + 1 : m_szPath);
    int h, m, s;
    SplitTime(int32_t(m_info.duration), &h, &m, &s);
    if (h < 1)
        std::snprintf(info->duration, sizeof(info->duration), "%02d:%02d", m, s);
    else
        std::snprintf(info->duration, sizeof(info->duration), "%02d:%02d:%02d", h, m, s);
    std::snprintf(info->pictureSize, sizeof(info->pictureSize), "%d x %d",
                  int(m_info.video[0].width), int(m_info.video[0].height));
    std::snprintf(info->videoCodec, sizeof(info->videoCodec), "0x%08X",
                  unsigned(m_info.video[0].codec));
    std::snprintf(info->audioCodec, sizeof(info->audioCodec), "0x%08X",
                  unsigned(m_info.audio[0].codec));
    info->frameRate = m_info.video[0].frameRate;
    info->sampleRate = m_info.audio[0].sampleRate;
    info->channels = m_info.audio[0].channels;
    return 1;
}

void CPlayerCtrl::KeepError(const PlayerStatus& status) {
    if (status.lastError != 0) {
        m_nLastError = int32_t(status.lastError);
        m_nErrorPosition = int32_t(status.positionMs);
    }
}

void CPlayerCtrl::RebuildTimeText() {
    FormatTimeText(m_szTimeText, sizeof(m_szTimeText), int32_t(m_info.duration),
                   int32_t(m_status.positionMs));
}

void CPlayerCtrl::ReadSamples() {
    // Every sample of the clip; the window thread sees none until all are in.
    m_shownSamples = &m_noSamples;
    m_samples.Clear();
    for (;;) {
        uint8_t buffer[TEXT_SAMPLE_BYTES];
        std::memset(buffer, 0, sizeof(buffer));
        uint32_t length = TEXT_SAMPLE_BYTES;
        uint32_t timeMs = 0;
        const int32_t r = m_api->readTextSample(m_hEngine, buffer, &length, &timeMs);
        const void* nul = std::memchr(buffer, 0, sizeof(buffer));
        const size_t textLen =
            nul ? size_t(static_cast<const uint8_t*>(nul) - buffer) : sizeof(buffer);
        std::memcpy(m_szLastText, buffer, textLen);
        m_szLastText[textLen] = '\0';
        m_nLastLength = int(length);
        m_nLastResult = r;
        m_nLastTime = timeMs;
        if (r < 0) break;
        m_samples.Append(timeMs, buffer, length);
    }
    m_samples.Trim();
    m_shownSamples = &m_samples;
}

void CPlayerCtrl::OnOpened(void* user) { static_cast<CPlayerCtrl*>(user)->Opened(); }
void CPlayerCtrl::OnStatusChange(void* user) { static_cast<CPlayerCtrl*>(user)->StatusChange(); }
void CPlayerCtrl::OnEndOfStream(void* user) { static_cast<CPlayerCtrl*>(user)->EndOfStream(); }

void CPlayerCtrl::OnFrameText(uint32_t* timeMs, char* text, uint32_t* length) {
    CPlayerCtrl* target = g_frameTextTarget.load();
    if (target) {
        target->FrameText(timeMs, text, length);
    } else if (length) {
        if (text) std::memset(text, 0, *length);
        *length = 0;
    }
}

void CPlayerCtrl::Opened() {
    m_nState = CTRL_STATE_BUSY;
    m_nLastError = 0;
    m_nErrorPosition = 0;
    m_api->getMediaInfo(&m_openParams, &m_info, m_infoExtra);
    m_api->getStatus(m_hEngine, &m_status);
    KeepError(m_status);
    m_nPosition = m_status.positionMs;
    ReadSamples();
    Seek(0);
    // (Refused by the engine while the clip opens; the first picture walks
    // from the start of the records in any case.)
    m_nShown = m_nAsked.load();
    g_frameTextTarget = this;
    if (m_api->setTextCallback) m_api->setTextCallback(&CPlayerCtrl::OnFrameText);
    m_nState = CTRL_STATE_PLAYING;
    m_port->Send(m_hNotifyWnd, WM_PLAYER_OPENED, uintptr_t(m_info.duration), 0);
}

void CPlayerCtrl::StatusChange() {
    m_api->getStatus(m_hEngine, &m_status);
    KeepError(m_status);
    m_status.positionMs = ShownPosition(m_status.positionMs);
    m_nPosition = m_status.positionMs;
    int state;
    switch (m_status.state) {
        case PLAYER_STATE_PLAYING: state = CTRL_STATE_PLAYING; break;
        case PLAYER_STATE_RANGE_END: state = CTRL_STATE_RANGE_END; break;
        case PLAYER_STATE_OPENED:
        case PLAYER_STATE_BUFFER_START:
        case PLAYER_STATE_READY: state = CTRL_STATE_BUSY; break;
        default: state = CTRL_STATE_PAUSED; break;
    }
    if (state == CTRL_STATE_RANGE_END && m_nState.load() != CTRL_STATE_RANGE_END) ++m_nEnds;
    m_nState = state;
    // A seek kept back waits for a state that takes it, or for the one
    // before to be shown.
    if (m_nKeptFrom.load() != KEPT_NONE && IsSeekShown()) PostReady();
    if (m_bPostTwice && state == CTRL_STATE_PLAYING) {
        m_bPostTwice = 0;
        RebuildTimeText();
        m_port->Post(m_hNotifyWnd, WM_PLAYER_POSITION, uintptr_t(m_status.positionMs), state);
    }
    RebuildTimeText();
    m_port->Post(m_hNotifyWnd, WM_PLAYER_POSITION, uintptr_t(m_status.positionMs), state);
}

void CPlayerCtrl::EndOfStream() {
    ++m_nEnds;
    m_nState = CTRL_STATE_PAUSED;
    m_port->Send(m_hNotifyWnd, WM_PLAYER_ENDOFSTREAM, 0, 0);
}

void CPlayerCtrl::FrameText(uint32_t* timeMs, char* text, uint32_t* length) {
    // Called for each picture the output draws, before it is drawn.
    m_bPictureDrawn = true;
    if (!timeMs || !text || !length) return;
    if (*length > DDRAW_TEXT_BUFFER_SIZE) *length = DDRAW_TEXT_BUFFER_SIZE;
    // The first picture drawn since the engine carried a seek out is that
    // seek's (none from before it is drawn any more): it shows the records
    // due at its time, and the frames after it walk on from there. Only
    // this thread moves the shown serial while the engine runs.
    const uint32_t done = SeekDone();
    const bool sought = Later(done, m_nShown.load());
    if (sought) m_nShown = done;
    if (sought && done != 0 && done == m_nInexactSerial.load()) NoteLanding(done, *timeMs);
    SoughtSamples due;
    if (sought) {
        due = FindSamplesAfterSeek(Samples(), *timeMs, &m_cursor);
    } else {
        const int32_t k = FindDueSample(Samples(), *timeMs, &m_cursor);  // moves the cursor on
        due = SamplesOfMoment(Samples(), k, *timeMs, m_cursor.previousIndex);
    }
    PostRecords(*timeMs, due, text, length);
    if (sought && m_nKeptFrom.load() != KEPT_NONE) PostReady();
}

void CPlayerCtrl::PostRecords(uint32_t timeMs, const SoughtSamples& due, char* text,
                              uint32_t* length) {
    if (due.gps < 0 && due.gsensor < 0) {
        std::memset(text, 0, *length);
        *length = 0;
        return;
    }
    char line[96];
    FormatLookupTrace(Samples(), timeMs, m_cursor.index, line, sizeof(line));
    m_port->Trace(line);
    // In the records' time order, and of one moment the position first: the
    // date and the axes then stand for the picture.
    const bool gsensorFirst =
        due.gps >= 0 && due.gsensor >= 0 &&
        Samples().TimeAt(uint32_t(due.gsensor)) < Samples().TimeAt(uint32_t(due.gps));
    if (gsensorFirst) m_port->Post(m_hNotifyWnd, WM_PLAYER_GSENSOR, uintptr_t(due.gsensor), 0);
    if (due.gps >= 0) m_port->Post(m_hNotifyWnd, WM_PLAYER_GPS, uintptr_t(due.gps), 0);
    if (due.gsensor < 0) return;
    if (!gsensorFirst) m_port->Post(m_hNotifyWnd, WM_PLAYER_GSENSOR, uintptr_t(due.gsensor), 0);
    *length = GSensor_FormatOverlay(Samples().At(uint32_t(due.gsensor)), text, *length);
}
