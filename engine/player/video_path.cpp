// Video path: the "Player Video Task" decodes packets from the video queue
// and shows each picture when the media clock reaches it; the same thread
// steps the text path.
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/player/player_context.h"
#include "engine/player/player_trace.h"

namespace {

// At the end of the video stream the decoder still holds the picture it
// keeps back for reordering: it comes out once the queue is empty, and the
// video ends only when that picture has had its turn. 0 while a picture is
// still to be shown.
void DrawPicture(PlayerContext* ctx) {
    VideoRenderer_DrawFrame(ctx->videoRenderer, &ctx->frame);
    ctx->shownMs = ctx->frame.time;
    if (ctx->traced & 2) return;
    ctx->traced |= 2;
    PlayerTrace_Mark("first picture drawn");
}

// The picture of an exact seek is found: it is shown. A paused clip stands
// at the seek's target, which the picture is the last one not after,
// unless the step moved on to the picture (landAtPicture): then at the
// picture's time.
void Land(PlayerContext* ctx) {
    PlayerTrace_Mark("seek: picture found");
    ctx->framePending = 1;
    ctx->landedPicture = 1;
    ctx->landing = 0;
    ctx->candidateHeld = 0;
    ctx->passing = 0;
    ctx->stepOn = 0;
    if (!ctx->landAtPicture) return;
    ctx->landAtPicture = 0;
    const uint32_t s = ctx->state;
    if (s == PLAYER_STATE_PAUSED || s == PLAYER_STATE_PAUSE)
        Clock_SetTime(ctx->clock, ctx->frame.time);
}

// Land, inside the clip: a step of the paused clip that would show the
// picture it started from again goes on to the first picture after it
// instead, and stands at that picture's time. False while it goes on.
bool LandOrPass(PlayerContext* ctx) {
    if (ctx->stepOn && ctx->frame.time <= ctx->stepFromMs) {
        ctx->stepOn = 0;
        ctx->passing = 1;
        ctx->landAtPicture = 1;
        ctx->currentTarget = ctx->stepFromMs + 1;
        ctx->framePending = 0;
        ctx->candidateHeld = 0;
        return false;
    }
    Land(ctx);
    return true;
}

// The video can go no further: at the end of its track, or where the queue
// cannot take the packet after the one a held picture keeps in it. A seek
// whose picture before the target waits for that packet, to learn whether
// the next one is past the target, lands on it: the last picture it can
// reach. True when it landed.
bool LandWhereTheVideoStops(PlayerContext* ctx) {
    if (ctx->framePending || !ctx->candidateHeld) return false;
    // The packet after it is queued: Player_DecodeVideo decides.
    if (PacketQueue_Count(ctx->videoQueue) > (ctx->popPending ? 1u : 0u)) return false;
    Land(ctx);
    return true;
}

int ReleaseHeldPicture(PlayerContext* ctx) {
    if (ctx->framePending || LandWhereTheVideoStops(ctx)) return 0;
    if (ctx->popPending) {
        // The packet of the picture just shown.
        ctx->popPending = 0;
        MediaSample packet = {};
        if (PacketQueue_Peek(ctx->videoQueue, &packet)) {
            packet.length = 0;
            PacketQueue_Pop(ctx->videoQueue, &packet);
        }
    }
    if (PacketQueue_Count(ctx->videoQueue) > 0 || !ctx->videoDecoder) return 1;
    DecodedFrame held = {};
    VideoDecoder_Drain(ctx->videoDecoder, &held);
    if (!held.y) {
        // Landing, the picture decoded last is the clip's last one.
        if (!ctx->landing || !ctx->frame.y) return 1;
        Land(ctx);
        return 0;
    }
    ctx->frame = held;
    ctx->lastPictureMs = held.time;
    if (ctx->landing)
        Land(ctx);
    else
        ctx->framePending = held.time >= ctx->currentTarget;
    return !ctx->framePending;
}

// The last picture shown stays on the screen for its duration: the video
// ends when the clock reaches the end of its track (no later than the
// clip's length, or the end of the play range). The clock gets there as it
// gets to any time: driven by the sound while it plays, else by the
// system's ticks.
bool LastPictureHasHadItsTime(PlayerContext* ctx) {
    uint32_t end = ctx->videoEndMs;
    const uint32_t length = ctx->videoLengthMs, rangeEnd = ctx->rangeEnd;
    if (length && length < end) end = length;
    if (rangeEnd && rangeEnd < end) end = rangeEnd;
    return Clock_GetTime(ctx->clock) >= end;
}

// Shared by both fetch steps: reads one sample of `type` into `q`. With
// `release`, the end of the video stream first hands out the picture the
// decoder holds back.
int FetchPacket(PlayerContext* ctx, PacketQueue* q, uint32_t type, std::atomic<uint32_t>& ended,
                PcmBuffer* pcmOnEnd, bool release = false) {
    if (ended) {
        OS_Sleep(10);
        return 0;
    }
    MediaSample area = {};
    if (!PacketQueue_GetWriteArea(q, &area)) {
        if (release) LandWhereTheVideoStops(ctx);
        return 1;
    }
    area.type = type;
    int32_t r = Source_ReadSample(ctx->source, &area);
    if (r >= 0) {
        const uint64_t end = uint64_t(area.time) + area.duration;
        if (type == PLAYER_TRACK_VIDEO && end > ctx->videoEndMs)
            ctx->videoEndMs = end < UINT32_MAX ? uint32_t(end) : UINT32_MAX;
        PacketQueue_Commit(q, &area);
        return 1;
    }
    if (r == PLAYER_E_NOT_YET) return Player_SendCommand(ctx, PLAYER_STATE_BUFFER_START);
    if (r == PLAYER_E_BUFFER_TOO_SMALL) {
        if (!PacketQueue_Grow(q, area.length)) {
            ctx->lastError = PLAYER_E_OUT_OF_MEMORY;
            return 0;
        }
        return 1;
    }
    if (r == PLAYER_E_END_OF_STREAM) {
        if (release && !ReleaseHeldPicture(ctx)) return 0;
        if (PacketQueue_Count(q) > 0) return 0;
        if (pcmOnEnd) {
            PcmBuffer_SetEnd(pcmOnEnd);
            // The sound has not ended while its last block still waits in
            // the PCM buffer for the audio task's next pass: the end of the
            // clip is decided on this word, and would cut that block off.
            if (pcmOnEnd->fill > 0) return 0;
        }
        if (release && !LastPictureHasHadItsTime(ctx)) {
            OS_Sleep(10);
            return 0;
        }
        ended = 1;
        OS_Sleep(10);
        return 0;
    }
    ctx->lastError = r;
    OS_Sleep(10);
    return 0;
}

}  // namespace

// Also the fill before the decoder's flush after a seek: the decoder may
// still hold a picture from before the seek, so nothing is released here.
int Player_FetchVideoPacket(PlayerContext* ctx) {
    return FetchPacket(ctx, ctx->videoQueue, PLAYER_TRACK_VIDEO, ctx->videoEnded, nullptr);
}

namespace {

// The fetch step of the video task and of a paused step.
int FetchVideoPacketOrRelease(PlayerContext* ctx) {
    return FetchPacket(ctx, ctx->videoQueue, PLAYER_TRACK_VIDEO, ctx->videoEnded, nullptr, true);
}

}  // namespace

int Player_FetchAudioPacket(PlayerContext* ctx) {
    return FetchPacket(ctx, ctx->audioQueue, PLAYER_TRACK_AUDIO, ctx->audioEnded, ctx->pcm);
}

int Player_OpenVideoPath(PlayerContext* ctx) {
    if (!ctx->hasVideo || !ctx->videoQueue) return 0;
    VideoTrackInfo* track = ChosenVideoTrack(ctx);
    MediaSample first = {};
    if (!ctx->videoDecoder) {
        if (!PacketQueue_Peek(ctx->videoQueue, &first)) return 0;
        VideoDecoder* dec = nullptr;
        // The record holds up to 128 bytes of the decoder configuration;
        // the decoder takes the whole of it (quantiser matrices can make a
        // VOL longer).
        const uint8_t* whole = nullptr;
        uint32_t wholeLength = 0;
        Source_GetDecoderConfig(ctx->source, PLAYER_TRACK_VIDEO, &whole, &wholeLength);
        int32_t r = VideoDecoder_Create(&dec, &first, track, 1, whole, wholeLength);
        if (r < 0 || !dec) {
            Player_SetError(ctx, r < 0 ? r : PLAYER_E_FAIL);
            return 0;
        }
        ctx->videoDecoder = dec;
    } else {
        VideoDecoder_Flush(ctx->videoDecoder);
    }
    if (!ctx->videoRenderer) {
        if (!PacketQueue_Peek(ctx->videoQueue, &first)) return 0;
        VideoRendererFormat f = {track->codec,
                                 track->outputFourCC,
                                 track->width,
                                 track->height,
                                 track->configLength ? track->config : first.data,
                                 track->configLength ? track->configLength : first.length};
        VideoRenderer* vr = nullptr;
        int32_t r = VideoRenderer_Create(&vr, &f, 0);
        if (r < 0 || !vr) {
            Player_SetError(ctx, r < 0 ? r : PLAYER_E_FAIL);
            return 0;
        }
        OS_Lock(ctx->componentLock);
        int ok = VideoRenderer_SetConfig(vr, &ctx->videoConfig);
        if (ok) ctx->videoRenderer = vr;
        OS_Unlock(ctx->componentLock);
        if (!ok) {
            VideoRenderer_Destroy(vr);
            ctx->lastError = PLAYER_E_VIDEO_OUTPUT;
            return 0;
        }
    }
    OsLockGuard g(ctx->videoLock);
    ctx->frame.y = nullptr;
    ctx->framePending = 0;
    ctx->popPending = 0;
    ctx->candidateHeld = 0;
    ctx->landedPicture = 0;
    ctx->pictureLags = 0;
    return 1;
}

void Player_CloseVideoPath(PlayerContext* ctx) {
    VideoDecoder_Destroy(ctx->videoDecoder);
    ctx->videoDecoder = nullptr;
    VideoRenderer_Destroy(ctx->videoRenderer);
    ctx->videoRenderer = nullptr;
    PacketQueue_Destroy(ctx->videoQueue);
    ctx->videoQueue = nullptr;
    std::memset(&ctx->frame, 0, sizeof ctx->frame);
    ctx->framePending = 0;
    ctx->shownMs = PLAYER_NO_PICTURE;
    Player_CloseTextPath(ctx);
}

int Player_OpenTextPath(PlayerContext* ctx) {
    if (!ctx->hasText) return 0;
    if (!ctx->textDecoder) {
        uint32_t i = ctx->trackChoice[PLAYER_TRACK_TEXT];
        if (i >= ctx->info.textCount || i >= 3) return 0;
        TextDecoder* dec = nullptr;
        int32_t r = TextDecoder_Create(&dec, &ctx->info.text[i]);
        if (r < 0 || !dec) {
            Player_SetError(ctx, r < 0 ? r : PLAYER_E_FAIL);
            return 0;
        }
        ctx->textDecoder = dec;
    }
    if (!ctx->textBuffer) {
        uint32_t m = 0;
        for (uint32_t i = 0; i < ctx->info.textCount && i < 3; ++i)
            m = ctx->info.text[i].maxSampleSize > m ? ctx->info.text[i].maxSampleSize : m;
        if (m == 0) m = 1024;
        ctx->textBuffer = new (std::nothrow) uint8_t[m];
        if (!ctx->textBuffer) return 0;
        ctx->textBufferSize = m;
    }
    return 1;
}

void Player_CloseTextPath(PlayerContext* ctx) {
    TextDecoder_Destroy(ctx->textDecoder);
    ctx->textDecoder = nullptr;
    delete[] ctx->textBuffer;
    ctx->textBuffer = nullptr;
    ctx->textBufferSize = 0;
    ctx->textPending = 0;
}

void Player_TextStep(PlayerContext* ctx) {
    if (!ctx->hasText || !ctx->textDecoder) return;
    if (ctx->textPending) {
        if (ctx->subtitle.run_count > 0 && Clock_GetTime(ctx->clock) >= ctx->subtitle.time) {
            VideoRenderer_SetOverlayText(ctx->videoRenderer, &ctx->subtitle);
            ctx->textPending = 0;
        }
        return;
    }
    // The application reads the data track itself (Player_ReadTextSample);
    // the player's own text step reads nothing, so the two never compete
    // for the same track position.
}

int32_t Player_CheckAvSync(PlayerContext* ctx, uint32_t pictureMs) {
    int32_t d = static_cast<int32_t>(Clock_GetTime(ctx->clock) - pictureMs);
    if (d > 600) return PLAYER_E_FRAME_VERY_LATE;
    if (d > 300) return PLAYER_E_FRAME_LATE;
    if (d >= -40) return 0;
    return PLAYER_E_FRAME_EARLY;
}

void Player_DecodeVideo(PlayerContext* ctx) {
    if (ctx->framePending) return;
    MediaSample packet = {};
    if (ctx->candidateHeld) {
        // The picture before the target is the one to show when the next
        // packet lies past the target; until that packet is queued nothing
        // is decided (where the video stops, the fetch step decides).
        MediaSample next = {};
        if (!(ctx->popPending ? PacketQueue_PeekNext(ctx->videoQueue, &next)
                              : PacketQueue_Peek(ctx->videoQueue, &next)))
            return;
        if (next.time > ctx->currentTarget && LandOrPass(ctx)) return;
        ctx->candidateHeld = 0;
    }
    if (ctx->popPending) {
        // A raw picture points into its packet: the packet left the queue
        // only now that the picture is gone, so no fetch could overwrite it.
        ctx->popPending = 0;
        if (PacketQueue_Peek(ctx->videoQueue, &packet)) {
            packet.length = 0;
            PacketQueue_Pop(ctx->videoQueue, &packet);
        }
    }
    if (!PacketQueue_Peek(ctx->videoQueue, &packet)) return;
    // One picture back: decoding stops at the packet that reaches the
    // target and the picture before it is shown. A decoder that gives each
    // picture out only when the next one starts still holds that picture:
    // the target's packet is decoded to release it.
    const bool stepBack =
        ctx->seekMode == 4 && ctx->direction == 0 && packet.time >= ctx->currentTarget;
    if (stepBack && !ctx->pictureLags) {
        // The step is done, so later decoding goes on normally.
        ctx->framePending = 1;
        ctx->seekMode = 0;
        return;
    }
    if (VideoDecoder_Decode(ctx->videoDecoder, &packet) != 0) {
        PacketQueue_Pop(ctx->videoQueue, &packet);
        return;
    }
    const uint32_t packetMs = packet.time;
    const uint8_t* const packetStart = packet.data;
    const uint32_t packetLength = packet.length;
    int32_t r = VideoDecoder_DecodePacket(ctx->videoDecoder, &packet, &ctx->frame);
    if (ctx->frame.y && !(ctx->traced & 1)) {
        ctx->traced |= 1;
        PlayerTrace_Mark("first picture decoded");
    }
    if (ctx->frame.y) {
        ctx->lastPictureMs = ctx->frame.time;
        ctx->framePending = ctx->frame.time >= ctx->currentTarget;
    }
    ctx->pictureLags = !ctx->frame.y || ctx->frame.time < packetMs;
    if (stepBack) {
        ctx->framePending = ctx->frame.y != nullptr;
        ctx->seekMode = 0;
    }
    if (ctx->landing && ctx->frame.y) {
        // A decoder that gives each picture out when the next one starts
        // has taken that one's packet: its time is the next picture's.
        // Passing the picture shown, the first picture after it lands.
        const bool whole = r != PLAYER_E_PACKET_PENDING && packet.length == 0;
        const bool before = !ctx->passing;
        if (ctx->framePending || (before && ctx->pictureLags && packetMs > ctx->currentTarget))
            LandOrPass(ctx);
        else if (before && !ctx->pictureLags && whole)
            ctx->candidateHeld = 1;
    }
    // The packet of a pending picture stays queued until it is shown (a raw
    // picture lies in it). That of a seek's candidate only when the picture
    // lies in it: the packet after it must find room in the queue, which it
    // may not beside one that stays.
    const uintptr_t y = reinterpret_cast<uintptr_t>(ctx->frame.y),
                    at = reinterpret_cast<uintptr_t>(packetStart);
    const bool inPacket = y && y >= at && y - at < packetLength;
    if (r == PLAYER_E_PACKET_PENDING)
        PacketQueue_KeepHead(ctx->videoQueue, &packet);
    else if (packet.length == 0 && (ctx->framePending || (ctx->candidateHeld && inPacket)))
        ctx->popPending = 1;
    else
        PacketQueue_Pop(ctx->videoQueue, &packet);
}

void Player_ShowVideo(PlayerContext* ctx, int force) {
    if (!ctx->framePending) return;
    if (force) {
        DrawPicture(ctx);
        return;
    }
    int32_t sync = Player_CheckAvSync(ctx, ctx->frame.time);
    if (ctx->landedPicture && sync != PLAYER_E_FRAME_EARLY) sync = 0;
    switch (sync) {
        case PLAYER_E_FRAME_EARLY:
            OS_Unlock(ctx->videoLock);  // let a step or seek in while we wait
            OS_Sleep(10);
            OS_Lock(ctx->videoLock);
            break;
        case PLAYER_E_FRAME_VERY_LATE:
            VideoDecoder_Flush(ctx->videoDecoder);
            ctx->framePending = 0;
            break;
        case PLAYER_E_FRAME_LATE: ctx->framePending = 0; break;
        default:
            DrawPicture(ctx);
            ctx->framePending = 0;
            ctx->landedPicture = 0;
            break;
    }
}

void Player_StepPaused(PlayerContext* ctx) {
    OsLockGuard g(ctx->videoLock);
    ctx->framePending = 0;
    FetchVideoPacketOrRelease(ctx);
    Player_DecodeVideo(ctx);
    Player_ShowVideo(ctx, 1);
}

// The clip's first picture goes to the screen as soon as the video path is
// open: the audio output, whose open can take a good part of a second, comes
// after it. The picture is the one at the start position, where the clock
// stands until playing begins, so it is shown once, here. A decoder that
// gives a picture out only when the next one starts gets a few packets; a
// clip that starts before its start position is left to the video task.
void Player_ShowFirstPicture(PlayerContext* ctx) {
    const int kPackets = 4;
    OsLockGuard g(ctx->videoLock);
    if (!ctx->hasVideo || !ctx->videoDecoder || !ctx->videoRenderer || ctx->framePending) return;
    for (int i = 0; i < kPackets && !ctx->framePending && !ctx->frame.y; ++i) {
        if (PacketQueue_Count(ctx->videoQueue) == 0 && !FetchVideoPacketOrRelease(ctx)) break;
        Player_DecodeVideo(ctx);
    }
    if (!ctx->framePending) return;
    DrawPicture(ctx);
    ctx->framePending = 0;
}

// A clip paused while it played stands at the picture on the screen: the
// paused video task draws the picture decoded ahead that still waits for its
// time, else the one drawn last. (When none waits, the next one is decoded
// here: the paused task would decode and draw it.) A seek that has still to
// land stands at its target, as a paused seek does.
void Player_HoldPausedPicture(PlayerContext* ctx) {
    const int kPackets = 4;
    OsLockGuard g(ctx->videoLock);
    if (!ctx->hasVideo || !ctx->videoDecoder) return;
    if (ctx->landing) {
        Clock_SetTime(ctx->clock, ctx->currentTarget);
        return;
    }
    for (int i = 0; i < kPackets && !ctx->framePending && !ctx->videoEnded; ++i) {
        if (PacketQueue_Count(ctx->videoQueue) == 0 && !FetchVideoPacketOrRelease(ctx)) break;
        Player_DecodeVideo(ctx);
    }
    const uint32_t shown = ctx->framePending ? ctx->frame.time : ctx->shownMs.load();
    if (shown != PLAYER_NO_PICTURE) Clock_SetTime(ctx->clock, shown);
}

uint32_t Player_VideoTask(void* arg) {
    PlayerContext* ctx = static_cast<PlayerContext*>(arg);
    while (!ctx->leave) {
        uint32_t s = ctx->state;
        ctx->videoSeen = s;
        if (s == PLAYER_STATE_PLAYING || s == PLAYER_STATE_RANGE_END) {
            OsLockGuard g(ctx->videoLock);
            Player_TextStep(ctx);
            Player_ShowVideo(ctx, 0);
            Player_DecodeVideo(ctx);
            FetchVideoPacketOrRelease(ctx);
        } else if (s == PLAYER_STATE_PAUSED) {
            bool landing;
            {
                OsLockGuard g(ctx->videoLock);
                Player_TextStep(ctx);
                FetchVideoPacketOrRelease(ctx);
                Player_DecodeVideo(ctx);
                Player_ShowVideo(ctx, 1);
                landing = ctx->landing && !ctx->framePending;
            }
            // A seek still decoding its way to the target goes on at once.
            if (!landing) OS_Sleep(10);
        } else {
            {
                OsLockGuard g(ctx->videoLock);
                // A seek taken, and the clip made ready after it: the
                // picture decoded before the seek is not shown any more
                // (the application takes the first picture after the seek
                // for the seek's own).
                if (s == PLAYER_STATE_SEEK || ctx->previous == PLAYER_STATE_SEEK) {
                    ctx->framePending = 0;
                    ctx->landedPicture = 0;
                }
                Player_ShowVideo(ctx, 1);
            }
            OS_Sleep(10);
        }
    }
    OsHandle self = ctx->videoThread.load();
    OS_CloseThread(self);
    ctx->videoThread = OS_INVALID_HANDLE;
    return 0;
}
