// The "Player Status" thread: carries out the work of each engine state.
#include <cstring>

#include "engine/player/player_context.h"
#include "engine/player/player_trace.h"

namespace {

const uint32_t kVideoStack = 4096;

// The buffering time-out's clock: the system tick unless a test set one.
uint32_t BufferingNow(PlayerContext* ctx) {
    return ctx->bufferingTick ? ctx->bufferingTick(ctx->bufferingTickUser) : OS_GetTickCount();
}
const uint32_t kAudioStack = 5120;

uint32_t FillPercent(PlayerContext* ctx) {
    SourceProgress progress = {};
    if (ctx->source) Source_GetProgress(ctx->source, &progress);
    return progress.fillPercent;
}

void StartTasks(PlayerContext* ctx) {
    if (ctx->hasVideo) {
        int32_t prio = ctx->customPriority ? ctx->videoPriority : PLAYER_PRIORITY_VIDEO;
        OsHandle t =
            ctx->createThread("Player Video Task", Player_VideoTask, ctx, prio, kVideoStack, 0);
        if (t == OS_INVALID_HANDLE || t == 0) {
            ctx->lastError = PLAYER_E_THREAD;
        } else {
            ctx->videoThread = t;
        }
    }
    if (ctx->hasAudio) {
        int32_t prio = ctx->customPriority ? ctx->audioPriority : PLAYER_PRIORITY_AUDIO;
        OsHandle t =
            ctx->createThread("Player Audio Task", Player_AudioTask, ctx, prio, kAudioStack, 0);
        if (t == OS_INVALID_HANDLE || t == 0) {
            ctx->lastError = PLAYER_E_THREAD;
        } else {
            ctx->audioThread = t;
        }
    }
}

// A step failed: the caller of the ended callback must learn why, so a
// failure that no part explained gets a code of its own. A stop is no
// failure of the clip.
void SetFailure(PlayerContext* ctx) {
    if (ctx->lastError >= 0 && ctx->state != PLAYER_STATE_STOP)
        ctx->lastError = PLAYER_E_PREPARE_FAILED;
}

// The status thread's pause between passes that wait for time to pass; a
// command (stop, seek, pause) ends it early.
void IdleWait(PlayerContext* ctx, uint32_t ms) { OS_WaitEvent(ctx->commandEvent, ms); }

void SendResumeAfterBuffering(PlayerContext* ctx) {
    Player_SendOwnCommand(
        ctx, ctx->previous == PLAYER_STATE_PLAYING ? PLAYER_STATE_PLAY : PLAYER_STATE_READY);
}

void DoPass(PlayerContext* ctx) {
    switch (ctx->state.load()) {
        case PLAYER_STATE_OPEN:
            PlayerTrace_Mark("open: status thread running");
            Player_ResetState(ctx);
            Player_SendCommand(ctx, PLAYER_STATE_OPENED);
            ctx->firstStart = 1;
            ctx->traced = 0;
            break;
        case PLAYER_STATE_OPENED:
            if (Player_Prepare(ctx)) {
                PlayerTrace_Mark("source opened and indexed, clock made");
                Player_SendCommand(ctx, PLAYER_STATE_BUFFER_START);
            } else {
                SetFailure(ctx);  // without an error the open would repeat forever
            }
            break;
        case PLAYER_STATE_BUFFER_START:
            TimeoutCounter_Start(ctx);
            AudioRenderer_Pause(ctx->audioRenderer);
            Clock_Pause(ctx->clock);
            if (!Player_CheckBuffering(ctx))
                Player_SendCommand(ctx, PLAYER_STATE_BUFFERING);
            else
                SendResumeAfterBuffering(ctx);
            break;
        case PLAYER_STATE_BUFFERING:
            if (Player_CheckBuffering(ctx))
                SendResumeAfterBuffering(ctx);
            else
                OS_Sleep(10);
            break;
        case PLAYER_STATE_READY:
            if (!Player_CreateCodecs(ctx)) {
                SetFailure(ctx);
                Player_SendCommand(ctx, PLAYER_STATE_FINISHED);
                break;
            }
            PlayerTrace_Mark("codecs and outputs made");
            Player_SendResume(ctx);
            if (ctx->firstStart) {
                ctx->firstStart = 0;
                if (ctx->onOpened) ctx->onOpened(ctx->user);
                PlayerTrace_Mark("opened callback returned");
                StartTasks(ctx);
            }
            break;
        case PLAYER_STATE_PLAY:
            if (ctx->source) Source_Control(ctx->source, SOURCE_CONTROL_PLAY);
            Clock_Resume(ctx->clock, 0);
            Player_KeepClockGoing(ctx);
            AudioRenderer_Resume(ctx->audioRenderer);
            Player_SendCommand(ctx, PLAYER_STATE_PLAYING);
            PlayerTrace_Mark("playing");
            break;
        case PLAYER_STATE_PLAYING:
            if (ctx->audioEnded && ctx->videoEnded) {
                if (!ctx->repeat && !ctx->rewindAtEnd) {
                    if (!ctx->hasAudio || AudioRenderer_IsDrained(ctx->audioRenderer))
                        Player_SendCommand(ctx, PLAYER_STATE_FINISHED);
                } else {
                    Player_SendCommand(ctx, PLAYER_STATE_RANGE_END);
                }
            }
            IdleWait(ctx, 100);
            break;
        case PLAYER_STATE_PAUSE: {
            // Paused while it played (not at the end of a seek or step, which
            // stands where it put the clip): at the picture on the screen.
            const uint32_t from = ctx->previous;
            const bool ran = from != PLAYER_STATE_READY && from != PLAYER_STATE_SEEK &&
                             from != PLAYER_STATE_STEP;
            if (ctx->source) Source_Control(ctx->source, SOURCE_CONTROL_PAUSE);
            AudioRenderer_Pause(ctx->audioRenderer);
            Clock_Pause(ctx->clock);
            if (ran) Player_HoldPausedPicture(ctx);
            Player_SendCommand(ctx, PLAYER_STATE_PAUSED);
            PlayerTrace_Mark("paused");
            break;
        }
        case PLAYER_STATE_SEEK: {
            // Read with the target it was taken with: a seek taken during
            // this pass is carried out by the next.
            const uint32_t tag = ctx->currentTag;
            PlayerTrace_Mark("seek: taken");
            Player_WaitTasks(ctx);
            AudioRenderer_Pause(ctx->audioRenderer);
            Clock_Pause(ctx->clock);
            // A refused seek (past the end of the play range, or with no
            // sample it can reach) has set the target to 0: the clip goes on
            // from its start, playing or paused as before.
            if (Player_SeekSource(ctx) || Player_SeekSource(ctx)) {
                PlayerTrace_Mark("seek: source moved");
                AudioRenderer_Flush(ctx->audioRenderer);
                Player_SendCommand(
                    ctx, FillPercent(ctx) < 100 ? PLAYER_STATE_BUFFER_START : PLAYER_STATE_READY);
                VideoRenderer_Refresh(ctx->videoRenderer, 0);
            } else {
                Player_SendOwnCommand(ctx, ctx->previous == PLAYER_STATE_PLAYING
                                               ? PLAYER_STATE_PLAY
                                               : PLAYER_STATE_PAUSE);
            }
            ctx->doneTag = tag;
            break;
        }
        case PLAYER_STATE_STEP: {
            // The video task must be out of its decoding pass before the status
            // thread decodes.
            Player_WaitTasks(ctx);
            Player_StepPaused(ctx);
            Player_SendCommand(ctx, PLAYER_STATE_PAUSE);
            uint32_t t = ctx->lastPictureMs;
            Clock_Sync(ctx->clock, t);
            // The output still holds the sound from before the step; played
            // on, it would pull the clock back to where the clip was paused.
            AudioRenderer_Flush(ctx->audioRenderer);
            Player_SkipAudioTo(ctx, t);
            break;
        }
        case PLAYER_STATE_FINISHED:
        case PLAYER_STATE_STOP: ctx->leave = 1; break;
        case PLAYER_STATE_RANGE_END:
            if (!ctx->hasAudio || AudioRenderer_IsDrained(ctx->audioRenderer)) {
                if (!ctx->repeat && !ctx->rewindAtEnd) {
                    AudioRenderer_Flush(ctx->audioRenderer);
                    Player_SendCommand(ctx, FillPercent(ctx) < 100 ? PLAYER_STATE_BUFFER_START
                                                                   : PLAYER_STATE_READY);
                    VideoRenderer_Refresh(ctx->videoRenderer, 0);
                } else {
                    if (!ctx->hasVideo) {
                        ctx->seekMode = PLAYER_STEP_EXACT;
                        ctx->exact = 1;
                    } else {
                        ctx->seekMode = PLAYER_STEP_RESEEK;
                        ctx->direction = 0;
                    }
                    ctx->requestedTarget = 0;
                    if (!Player_SendCommand(ctx, PLAYER_STATE_SEEK)) ctx->leave = 1;
                }
            }
            IdleWait(ctx, 100);
            break;
        default: IdleWait(ctx, 100); break;
    }
}

}  // namespace

uint32_t Player_StatusTask(void* arg) {
    PlayerContext* ctx = static_cast<PlayerContext*>(arg);
    ctx->leave = 0;
    for (;;) {
        DoPass(ctx);
        if (ctx->lastError < 0) Player_SendCommand(ctx, PLAYER_STATE_FINISHED);
        if (ctx->onStatus && ctx->state != PLAYER_STATE_SEEK) ctx->onStatus(ctx->user);
        if (ctx->leave) {
            PlayerTrace_Mark("stop: status thread leaving");
            Player_Teardown(ctx);
            PlayerTrace_Mark("stop: threads gone, clip closed");
            if (ctx->onEnded && ctx->state == PLAYER_STATE_FINISHED) ctx->onEnded(ctx->user);
            Player_SendCommand(ctx, PLAYER_STATE_IDLE);
            // Last touch of the context: from here on it may be freed.
            ctx->statusRunning = 0;
            return 0;
        }
    }
}

void Player_ResetState(PlayerContext* ctx) {
    OS_Lock(ctx->componentLock);
    std::memset(&ctx->info, 0, sizeof ctx->info);
    OS_Unlock(ctx->componentLock);
    ctx->lastError = 0;
    ctx->seekMode = 0;
    ctx->requestedTarget = 0;
    ctx->currentTarget = 0;
    ctx->repeat = 0;
    ctx->rangeEnd = 0;
    ctx->landing = 0;
    ctx->shownMs = PLAYER_NO_PICTURE;
}

int Player_Prepare(PlayerContext* ctx) {
    if (!Player_OpenSource(ctx)) return 0;
    // Made at the speed set since the open, under the lock a speed set
    // meanwhile takes.
    OS_Lock(ctx->componentLock);
    MediaClock* clock = Clock_Create(ctx->currentTarget, ctx->speed ? ctx->speed.load() : 100);
    if (clock && ctx->clockTick) Clock_SetTickSource(clock, ctx->clockTick, ctx->clockTickUser);
    ctx->clock = clock;
    OS_Unlock(ctx->componentLock);
    if (!clock) return 0;
    ctx->hasAudio = ctx->info.audioCount != 0;
    ctx->hasVideo = ctx->info.videoCount != 0;
    ctx->hasText = ctx->info.textCount != 0;
    return 1;
}

int Player_OpenSource(PlayerContext* ctx) {
    OS_Lock(ctx->componentLock);
    MediaSource* old = ctx->source;
    ctx->source = nullptr;
    OS_Unlock(ctx->componentLock);
    if (old) Source_Close(old);

    MediaSource* src = nullptr;
    int32_t r = Source_Open(&src, &ctx->openWords);
    Player_SetError(ctx, r);
    if (r < 0 || !src) return 0;
    MediaInfo info;
    std::memset(&info, 0, sizeof info);
    r = Source_GetInfo(src, &info);
    Player_SetError(ctx, r);
    OS_Lock(ctx->componentLock);
    ctx->source = src;
    ctx->info = info;
    OS_Unlock(ctx->componentLock);
    if (r < 0 || ctx->state == PLAYER_STATE_STOP) return 0;
    // A clip whose index is cut off, or whose samples sit in movie fragments,
    // has nothing to play: say so now, before any position is reported.
    if (info.audioCount == 0 && info.videoCount == 0) {
        ctx->lastError = PLAYER_E_UNSUPPORTED_FILE;
        return 0;
    }

    // A track choice beyond the clip's tracks falls back to the first one.
    const uint32_t counts[4] = {0, info.audioCount, info.videoCount, info.textCount};
    for (uint32_t type = PLAYER_TRACK_AUDIO; type <= PLAYER_TRACK_TEXT; ++type) {
        if (ctx->trackChoice[type] >= counts[type]) ctx->trackChoice[type] = 0;
        if (ctx->trackChoice[type]) Source_SelectTrack(src, ctx->trackChoice[type], type);
    }
    uint32_t pos = ctx->currentTarget;
    r = Source_SetStartPosition(src, &pos);
    ctx->currentTarget = pos;
    Player_SetError(ctx, r);
    return r >= 0;
}

int Player_CheckBuffering(PlayerContext* ctx) {
    uint32_t fill = FillPercent(ctx);
    if (fill >= 100) return 1;
    if (BufferingNow(ctx) - ctx->bufferStartTick <= ctx->bufferWindow) return 0;
    if (fill > 0) return 1;
    if (!TimeoutCounter_Next(ctx)) ctx->lastError = PLAYER_E_NO_DATA;
    return 0;
}

void TimeoutCounter_Start(PlayerContext* ctx) {
    ctx->bufferWindow = ctx->info.bufferingTime;
    ctx->bufferBudget = ctx->bufferWindow < 30000 ? 30000 : ctx->bufferWindow;
    ctx->bufferStartTick = BufferingNow(ctx);
}

int TimeoutCounter_Next(PlayerContext* ctx) {
    if (ctx->bufferBudget <= ctx->bufferWindow) return 0;
    ctx->bufferBudget -= ctx->bufferWindow;
    if (ctx->bufferBudget <= ctx->bufferWindow) ctx->bufferWindow = ctx->bufferBudget;
    ctx->bufferStartTick = BufferingNow(ctx);
    return 1;
}

int Player_CreateCodecs(PlayerContext* ctx) {
    ctx->audioEnded = !ctx->hasAudio;
    ctx->videoEnded = !ctx->hasVideo;
    {
        // The video task redraws its pending picture in every other state,
        // and a raw picture lies in its queued packet: refill only between
        // two redraws.
        OsLockGuard g(ctx->videoLock);
        ctx->videoEndMs = 0;
        ctx->videoLengthMs = ctx->info.duration;
        if (!Player_FillPacketQueues(ctx)) return 0;
    }
    PlayerTrace_Mark("packet queues filled");
    // A path that fails leaves the clip playing the other stream; its error
    // must not end the clip, so it is kept only when nothing is left.
    int32_t before = ctx->lastError;
    int32_t pathError = 0;
    // A stream that cannot be played is left out of the source too: its
    // samples would still lead the seeks (an exact seek would go back to
    // that stream's key frame).
    if (!Player_OpenVideoPath(ctx)) {
        if (ctx->lastError < 0 && ctx->lastError != before) pathError = ctx->lastError;
        ctx->lastError = before;
        ctx->hasVideo = 0;
        ctx->videoEnded = 1;
        Source_DropTrack(ctx->source, PLAYER_TRACK_VIDEO);
    }
    PlayerTrace_Mark("video path open");
    if (ctx->firstStart) Player_ShowFirstPicture(ctx);
    if (!Player_OpenTextPath(ctx)) {
        ctx->lastError = before;
        ctx->hasText = 0;
    }
    if (!Player_OpenAudioPath(ctx)) {
        if (ctx->lastError < 0 && ctx->lastError != before) pathError = ctx->lastError;
        ctx->lastError = before;
        ctx->hasAudio = 0;
        ctx->audioEnded = 1;
        Source_DropTrack(ctx->source, PLAYER_TRACK_AUDIO);
    }
    PlayerTrace_Mark("audio path open");
    if (ctx->hasAudio || ctx->hasVideo) return 1;
    Player_SetError(ctx, pathError);
    return 0;
}

namespace {

uint32_t LargestSample(PlayerContext* ctx, uint32_t type) {
    uint32_t m = 0;
    if (type == PLAYER_TRACK_AUDIO)
        for (uint32_t i = 0; i < ctx->info.audioCount && i < 2; ++i)
            m = ctx->info.audio[i].maxSampleSize > m ? ctx->info.audio[i].maxSampleSize : m;
    else
        for (uint32_t i = 0; i < ctx->info.videoCount && i < 2; ++i)
            m = ctx->info.video[i].maxSampleSize > m ? ctx->info.video[i].maxSampleSize : m;
    return m ? m : 4096;
}

int PrepareQueue(PlayerContext* ctx, PacketQueue** q, uint32_t type) {
    if (*q) {
        PacketQueue_Clear(*q);
        return 1;
    }
    *q = PacketQueue_Create(2, LargestSample(ctx, type), 0);
    if (!*q) {
        ctx->lastError = PLAYER_E_OUT_OF_MEMORY;
        return 0;
    }
    return 1;
}

}  // namespace

int Player_FillPacketQueues(PlayerContext* ctx) {
    if (ctx->hasAudio && !PrepareQueue(ctx, &ctx->audioQueue, PLAYER_TRACK_AUDIO)) return 0;
    if (ctx->hasVideo && !PrepareQueue(ctx, &ctx->videoQueue, PLAYER_TRACK_VIDEO)) return 0;
    // Sound left from before a seek is not played (the audio path is opened
    // again), so it must not hold the end of the sound back.
    PcmBuffer_Clear(ctx->pcm);
    while (ctx->hasAudio && !ctx->audioEnded && PacketQueue_Count(ctx->audioQueue) < 1) {
        if (ctx->state == PLAYER_STATE_STOP) return 0;
        if (!Player_FetchAudioPacket(ctx) && !ctx->audioEnded) return 0;
    }
    while (ctx->hasVideo && !ctx->videoEnded && PacketQueue_Count(ctx->videoQueue) < 1) {
        if (ctx->state == PLAYER_STATE_STOP) return 0;
        if (!Player_FetchVideoPacket(ctx)) {
            if (!ctx->videoEnded) return 0;
            break;
        }
    }
    if (!ctx->videoEnded || !ctx->audioEnded) return 1;
    // Every track ended before its first sample: its table names samples
    // the source cannot give.
    if (ctx->lastError >= 0) ctx->lastError = PLAYER_E_NO_SAMPLES;
    return 0;
}

namespace {

uint32_t FrameMs(const VideoTrackInfo& v) {
    return v.frameRate ? uint32_t(1000000ull / v.frameRate) : 0;
}

// The seek to the end of the clip, at or past the last sample of what it
// plays (where the sound or the data may run on after the pictures, or the
// file is cut short of its index): it ends the clip as the clip's own end
// does, whether or not the clip shows pictures. The source goes to the
// last place before the target that the track leading the seeks (the
// pictures shown, or else the sound) can reach, however far that lies
// from the end: the places it reaches run from the start up to that one,
// so halving the span between the last one reached and the first one
// refused finds it. The clip plays from there only up to the target, so
// nothing is left of it there: the video lands on its last picture, and
// the sound is dropped up to the target. Paused, the clip stands at the
// target on what it shows; playing, it ends. Past the end of a play range
// nothing is reached.
bool SeekToTheEnd(PlayerContext* ctx, uint32_t target, uint32_t* pos) {
    if (ctx->rangeEnd || (!ctx->hasVideo && !ctx->hasAudio)) return false;
    const uint32_t end =
        ctx->hasVideo ? ChosenVideoTrack(ctx)->duration : ChosenAudioTrack(ctx)->duration;
    // The video from its key frame before; the sound from its first frame
    // at or after.
    auto reaches = [ctx, pos](uint32_t t) {
        *pos = t;
        return ctx->hasVideo ? Source_SeekFrame(ctx->source, pos, 0)
                             : Source_SeekTime(ctx->source, pos, 1);
    };
    uint32_t refused = end && end < target ? end : target;
    uint32_t reached = 0;
    if (refused == 0 || !reaches(0)) return false;
    while (refused - reached > 1) {
        const uint32_t mid = reached + (refused - reached) / 2;
        if (reaches(mid))
            reached = mid;
        else
            refused = mid;
    }
    return reaches(reached);
}

// Where the video of an exact seek starts: at the key frame before the
// target, found by the video. With B-pictures a key frame is decoded before
// the B-pictures shown just ahead of it, which refer to the pictures before
// it (FFmpeg's open GOPs): a target among those starts at the key frame
// before, so the search begins three pictures early (enough for up to four
// B-pictures in a row). The sound follows the video there and is dropped
// up to the target.
bool SeekForLanding(PlayerContext* ctx, uint32_t target, uint32_t* pos) {
    const VideoTrackInfo& v = *ChosenVideoTrack(ctx);
    const bool reorders = ctx->videoDecoder && VideoDecoder_MayReorder(ctx->videoDecoder);
    const uint32_t early = reorders ? 3 * FrameMs(v) : 0;
    *pos = target > early ? target - early : 0;
    return Source_SeekFrame(ctx->source, pos, 0) || SeekToTheEnd(ctx, target, pos);
}

// An exact seek of the paused clip is a step from the picture shown, and
// a step never leaves it in place (but at the clip's start or end). One on
// whose target the picture shown would still be the last one not after it
// goes on to the next picture: back, by aiming just before the picture
// shown; on, by passing it while it lands (stepOn). Moved so, the clip
// stands at the time of the picture it lands on. (A picture after the
// position is not the position's yet: an earlier seek has still to draw its
// own.)
void AimPausedStep(PlayerContext* ctx, uint32_t* target) {
    const uint32_t shown = ctx->shownMs;
    const uint32_t from = Clock_GetTime(ctx->clock);
    if (ctx->resume != PLAYER_STATE_PAUSE || shown == PLAYER_NO_PICTURE || shown > from) return;
    if (*target > from) {
        ctx->stepOn = 1;
        ctx->stepFromMs = shown;
    } else if (*target < from && *target >= shown && shown > 0) {
        *target = shown - 1;
        ctx->landAtPicture = 1;
    }
}

}  // namespace

int Player_SeekSource(PlayerContext* ctx) {
    uint32_t wanted = ctx->currentTarget;
    uint32_t pos = wanted;
    uint32_t mode = ctx->seekMode;
    // The exact seek shows the picture at its target: the video starts at a
    // key frame before it, and the pictures up to the target are decoded
    // without being shown.
    bool land = mode == PLAYER_STEP_EXACT && ctx->exact && ctx->hasVideo;
    ctx->landing = 0;
    ctx->stepOn = 0;
    ctx->passing = 0;
    ctx->landAtPicture = 0;
    bool moved = false, end = false;
    if (land) {
        if (wanted < ctx->rangeStart) wanted = ctx->rangeStart;
        AimPausedStep(ctx, &wanted);
        moved = SeekForLanding(ctx, wanted, &pos);
    } else if (mode == PLAYER_STEP_EXACT || mode == PLAYER_STEP_KEY) {
        moved = Source_SeekTime(ctx->source, &pos, ctx->exact);
        if (!moved) {
            // At or past the last sample: the pictures shown land there.
            land = ctx->hasVideo;
            end = true;
            pos = wanted;
            moved = land ? SeekForLanding(ctx, wanted, &pos) : SeekToTheEnd(ctx, wanted, &pos);
        }
    } else if (mode == PLAYER_STEP_RESEEK || mode == PLAYER_STEP_PICTURE) {
        moved = Source_SeekFrame(ctx->source, &pos, ctx->direction);
    }
    if (!moved) {
        ctx->currentTarget = 0;
        return 0;
    }
    // An exact seek of the sound alone stands at its target as well (inside
    // the play range): the sound plays, as after a landing, from its first
    // frame at or after the target.
    const bool exactSound = !land && mode == PLAYER_STEP_EXACT && ctx->exact &&
                            wanted >= ctx->rangeStart && (!ctx->rangeEnd || wanted < ctx->rangeEnd);
    if (mode == PLAYER_STEP_PICTURE || land || exactSound || end) pos = wanted;
    ctx->landing = land;
    ctx->currentTarget = pos;
    Clock_SetTime(ctx->clock, pos);
    return 1;
}

void Player_WaitTasks(PlayerContext* ctx) {
    // A writer blocked on a paused output would never see the new state:
    // make it give up its block.
    while (ctx->audioThread != OS_INVALID_HANDLE && ctx->audioSeen != ctx->state &&
           !ctx->audioEnded) {
        AudioRenderer_AbortWrite(ctx->audioRenderer);
        OS_Sleep(10);
    }
    while (ctx->videoThread != OS_INVALID_HANDLE && ctx->videoSeen != ctx->state &&
           !ctx->videoEnded)
        OS_Sleep(10);
}

void Player_Teardown(PlayerContext* ctx) {
    if (ctx->source) Source_Control(ctx->source, SOURCE_CONTROL_STOP);
    AudioRenderer_Flush(ctx->audioRenderer);
    while (ctx->audioThread != OS_INVALID_HANDLE) {
        AudioRenderer_AbortWrite(ctx->audioRenderer);
        OS_Sleep(1);
    }
    while (ctx->videoThread != OS_INVALID_HANDLE) OS_Sleep(1);
    PlayerTrace_Mark("stop: tasks gone");
    // The audio task may have written a last block after the flush above;
    // the stop drops that too, so the output has no tail to play out.
    AudioRenderer_Flush(ctx->audioRenderer);
    ctx->hasAudio = 0;
    ctx->hasVideo = 0;
    ctx->hasText = 0;
    // A speed change under way keeps the renderer: it ends first.
    OS_Lock(ctx->speedLock);
    OS_Lock(ctx->componentLock);
    Player_CloseAudioPath(ctx);
    PlayerTrace_Mark("stop: audio path closed");
    Player_CloseVideoPath(ctx);
    PlayerTrace_Mark("stop: video path closed");
    MediaSource* src = ctx->source;
    MediaClock* clock = ctx->clock;
    ctx->source = nullptr;
    ctx->clock = nullptr;
    OS_Unlock(ctx->componentLock);
    OS_Unlock(ctx->speedLock);
    Source_Close(src);
    if (clock) Clock_Destroy(clock);
}
