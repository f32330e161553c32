// Command acceptance of the engine's state machine, as one table, and the
// storing of renderer settings by the interface.
#include "engine/player/player_state.h"

#include <gtest/gtest.h>

namespace {

// One case of the acceptance table: the three state words going in, the command and rewind flag
// passed to the engine, then the expected answer, the three words it leaves, and the two outcome
// flags.
struct Row {
    const char* name;
    // The first three are passed in as the words {state, previous, resume} and rewind as a
    // separate argument; seek_from_end_rewinds_paused (rewind 1) leaves resume at kPause, while
    // seek_from_end_plays_on (rewind 0) leaves it at kPlay.
    uint32_t state, previous, resume, command, rewind;
    int accepted;
    // signalStop and takeTarget are compared with the outcome only in AcceptanceTable;
    // OwnCommandsEndMakingReady fills them but checks just the words.
    uint32_t newState, newPrevious, newResume, signalStop, takeTarget;
};

// The states by name (a command carries the number of the state it leads to).
constexpr uint32_t kIdle = PLAYER_STATE_IDLE;
constexpr uint32_t kOpen = PLAYER_STATE_OPEN;
constexpr uint32_t kOpened = PLAYER_STATE_OPENED;
constexpr uint32_t kBufStart = PLAYER_STATE_BUFFER_START;
constexpr uint32_t kBuffering = PLAYER_STATE_BUFFERING;
constexpr uint32_t kReady = PLAYER_STATE_READY;
constexpr uint32_t kPlay = PLAYER_STATE_PLAY;
constexpr uint32_t kPlaying = PLAYER_STATE_PLAYING;
constexpr uint32_t kPause = PLAYER_STATE_PAUSE;
constexpr uint32_t kPaused = PLAYER_STATE_PAUSED;
constexpr uint32_t kToggle = PLAYER_STATE_TOGGLE;
constexpr uint32_t kSeek = PLAYER_STATE_SEEK;
constexpr uint32_t kStep = PLAYER_STATE_STEP;
constexpr uint32_t kFinished = PLAYER_STATE_FINISHED;
constexpr uint32_t kStop = PLAYER_STATE_STOP;
constexpr uint32_t kRangeEnd = PLAYER_STATE_RANGE_END;

// A refused row expects all three words unchanged, as idle_refused_from_playing keeps kPlaying,
// kPlay, kPlay. An accepted row need not change the state: play_while_seeking_is_kept stays in
// kSeek and only its resume becomes kPlay.
const Row kRows[] = {
    // name                          st pr rs cmd rw acc  new prev res sig tgt
    {"finish_from_stop_signals", kStop, kPlaying, kPlay, kIdle, 0, 1, kIdle, kStop, kPlay, 1, 0},
    {"finish_from_finished", kFinished, kPlaying, kPlay, kIdle, 0, 1, kIdle, kFinished, kPlay, 0,
     0},
    {"idle_refused_from_playing", kPlaying, kPlay, kPlay, kIdle, 0, 0, kPlaying, kPlay, kPlay, 0,
     0},
    {"open_from_idle", kIdle, kIdle, kIdle, kOpen, 0, 1, kOpen, kIdle, kIdle, 0, 0},
    {"open_refused_while_paused", kPaused, kPause, kPause, kOpen, 0, 0, kPaused, kPause, kPause, 0,
     0},
    {"opened_sets_resume_play", kOpen, kIdle, kPause, kOpened, 0, 1, kOpened, kOpen, kPlay, 0, 0},
    {"buffer_start_from_playing", kPlaying, kPlay, kPlay, kBufStart, 0, 1, kBufStart, kPlaying,
     kPlay, 0, 0},
    {"buffering_keeps_previous", kBufStart, kPlaying, kPlay, kBuffering, 0, 1, kBuffering, kPlaying,
     kPlay, 0, 0},
    {"buffering_refused_from_ready", kReady, kBufStart, kPlay, kBuffering, 0, 0, kReady, kBufStart,
     kPlay, 0, 0},
    {"ready_from_range_end", kRangeEnd, kPlaying, kPlay, kReady, 0, 1, kReady, kRangeEnd, kPlay, 0,
     0},
    {"play_refused_while_playing", kPlaying, kPlay, kPlay, kPlay, 0, 0, kPlaying, kPlay, kPlay, 0,
     0},
    {"play_from_paused", kPaused, kPause, kPlay, kPlay, 0, 1, kPlay, kPaused, kPlay, 0, 0},
    {"playing_from_play", kPlay, kPaused, kPlay, kPlaying, 0, 1, kPlaying, kPlay, kPlay, 0, 0},
    {"pause_from_step", kStep, kPaused, kPause, kPause, 0, 1, kPause, kStep, kPause, 0, 0},
    {"pause_refused_while_paused", kPaused, kPause, kPause, kPause, 0, 0, kPaused, kPause, kPause,
     0, 0},
    {"paused_only_from_pause", kPlaying, kPlay, kPlay, kPaused, 0, 0, kPlaying, kPlay, kPlay, 0, 0},
    {"toggle_playing_pauses", kPlaying, kPlay, kPlay, kToggle, 0, 1, kPause, kPlaying, kPlay, 0, 0},
    {"toggle_range_end_pauses", kRangeEnd, kPlaying, kPlay, kToggle, 0, 1, kPause, kRangeEnd, kPlay,
     0, 0},
    {"toggle_paused_plays", kPaused, kPause, kPause, kToggle, 0, 1, kPlay, kPaused, kPause, 0, 0},
    {"toggle_refused_while_seeking", kSeek, kPlaying, kPlay, kToggle, 0, 0, kSeek, kPlaying, kPlay,
     0, 0},
    {"seek_from_playing_resumes", kPlaying, kPlay, kPause, kSeek, 0, 1, kSeek, kPlaying, kPlay, 0,
     1},
    {"seek_from_paused_pauses", kPaused, kPause, kPlay, kSeek, 0, 1, kSeek, kPaused, kPause, 0, 1},
    {"seek_from_end_plays_on", kRangeEnd, kPlaying, kPause, kSeek, 0, 1, kSeek, kRangeEnd, kPlay, 0,
     1},
    {"seek_from_end_rewinds_paused", kRangeEnd, kPlaying, kPlay, kSeek, 1, 1, kSeek, kRangeEnd,
     kPause, 0, 1},
    {"seek_from_step", kStep, kPaused, kPlay, kSeek, 0, 1, kSeek, kStep, kPause, 0, 1},
    {"seek_refused_while_buffering", kBuffering, kBufStart, kPlay, kSeek, 0, 0, kBuffering,
     kBufStart, kPlay, 0, 0},
    // A play or pause while the clip is made ready (a seek, the open's
    // buffering, the decoders' reset) is kept for when it is ready.
    {"play_while_seeking_is_kept", kSeek, kPaused, kPause, kPlay, 0, 1, kSeek, kPaused, kPlay, 0,
     0},
    {"pause_while_seeking_is_kept", kSeek, kPlaying, kPlay, kPause, 0, 1, kSeek, kPlaying, kPause,
     0, 0},
    {"play_while_ready_is_kept", kReady, kSeek, kPause, kPlay, 0, 1, kReady, kSeek, kPlay, 0, 0},
    {"pause_while_ready_is_kept", kReady, kBufStart, kPlay, kPause, 0, 1, kReady, kBufStart, kPause,
     0, 0},
    {"play_while_opening_buffers_is_kept", kBuffering, kOpened, kPause, kPlay, 0, 1, kBuffering,
     kOpened, kPlay, 0, 0},
    {"play_while_seek_buffers_is_kept", kBufStart, kSeek, kPause, kPlay, 0, 1, kBufStart, kSeek,
     kPlay, 0, 0},
    // Buffering again while playing: the command takes over at once.
    {"pause_while_buffering_again", kBuffering, kPlaying, kPlay, kPause, 0, 1, kPause, kBuffering,
     kPlay, 0, 0},
    {"play_while_buffer_start_again", kBufStart, kPlaying, kPlay, kPlay, 0, 1, kPlay, kBufStart,
     kPlay, 0, 0},
    {"step_only_while_paused", kPlaying, kPlay, kPlay, kStep, 0, 0, kPlaying, kPlay, kPlay, 0, 0},
    {"step_from_paused", kPaused, kPause, kPlay, kStep, 0, 1, kStep, kPaused, kPlay, 0, 0},
    {"finished_refused_when_idle", kIdle, kIdle, kIdle, kFinished, 0, 0, kIdle, kIdle, kIdle, 0, 0},
    {"finished_refused_when_stopping", kStop, kPlaying, kPlay, kFinished, 0, 0, kStop, kPlaying,
     kPlay, 0, 0},
    {"finished_from_buffering", kBuffering, kBufStart, kPlay, kFinished, 0, 1, kFinished,
     kBuffering, kPlay, 0, 0},
    {"stop_refused_when_idle", kIdle, kIdle, kIdle, kStop, 0, 0, kIdle, kIdle, kIdle, 0, 0},
    {"stop_from_finished", kFinished, kPlaying, kPlay, kStop, 0, 1, kStop, kFinished, kPlay, 0, 0},
    {"stop_from_stop", kStop, kPlaying, kPlay, kStop, 0, 1, kStop, kStop, kPlay, 0, 0},
    {"range_end_from_playing", kPlaying, kPlay, kPlay, kRangeEnd, 0, 1, kRangeEnd, kPlaying, kPlay,
     0, 0},
    {"range_end_refused_paused", kPaused, kPause, kPlay, kRangeEnd, 0, 0, kPaused, kPause, kPlay, 0,
     0},
    {"command_16_refused", kPlaying, kPlay, kPlay, 16, 0, 0, kPlaying, kPlay, kPlay, 0, 0},
    {"huge_command_refused", kPlaying, kPlay, kPlay, 0xFFFFFFFF, 0, 0, kPlaying, kPlay, kPlay, 0,
     0},
};

// A row's answer and the three state words it leaves.
void ExpectWords(const Row& r, int ok, const PlayerCommandOutcome& out) {
    // Checks only the answer and the words, so each caller decides whether the stop signal and the
    // target flag are checked too.
    EXPECT_EQ(r.accepted, ok);
    EXPECT_EQ(r.newState, out.words.state);
    EXPECT_EQ(r.newPrevious, out.words.previous);
    EXPECT_EQ(r.newResume, out.words.resume);
}

// Runs every row through PlayerState_Accept; the trace names the row, so a failure shows which
// case broke.
TEST(PlayerState, AcceptanceTable) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        PlayerCommandOutcome out;
        // The braces fill the words in the order state, previous, resume, which matches the first
        // three columns of a row.
        int ok = PlayerState_Accept({r.state, r.previous, r.resume}, r.command, r.rewind, &out);
        ExpectWords(r, ok, out);
        EXPECT_EQ(r.signalStop, out.signalStop);
        EXPECT_EQ(r.takeTarget, out.takeTarget);
    }
}

// The whole acceptance matrix: row = command, column = state (0..15).
// The status thread's own play or pause that ends making the clip ready
// takes the state, where the same command from outside is kept.
TEST(PlayerState, OwnCommandsEndMakingReady) {
    // These rows go to the status thread's own accept call; from kReady with a play, the table
    // above keeps kReady, while here the state becomes kPlay and previous becomes kReady.
    const Row rows[] = {
        {"resume_play_from_ready", kReady, kSeek, kPlay, kPlay, 0, 1, kPlay, kReady, kPlay, 0, 0},
        {"resume_pause_from_ready", kReady, kSeek, kPause, kPause, 0, 1, kPause, kReady, kPause, 0,
         0},
        {"failed_seek_plays_on", kSeek, kPlaying, kPlay, kPlay, 0, 1, kPlay, kSeek, kPlay, 0, 0},
        {"failed_seek_pauses", kSeek, kPaused, kPause, kPause, 0, 1, kPause, kSeek, kPause, 0, 0},
        {"own_refused_like_any", kPlaying, kPlay, kPlay, kPlay, 0, 0, kPlaying, kPlay, kPlay, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PlayerCommandOutcome out;
        // The answer and three words are checked here; these rows' last two columns are not
        // compared.
        int ok = PlayerState_AcceptOwn({r.state, r.previous, r.resume}, r.command, r.rewind, &out);
        ExpectWords(r, ok, out);
    }
}

// Tries every command 0..15 in every state 0..15 with previous, resume and rewind all 0, and
// checks only whether each pair is accepted.
TEST(PlayerState, AcceptanceMatrix) {
    // kMatrix[c][s] is indexed by command, then by state, with states as hex digit columns; 'X'
    // means accepted and '.' refused. Command 0, for example, is accepted only in states 13 and
    // 14.
    static const char* const kMatrix[16] = {
        //0123456789ABCDEF  state
        ".............XX.",  // 0
        "X...............",  // 1
        ".X..............",  // 2
        "..X....X...X...X",  // 3
        "...X............",  // 4
        "...XX......X...X",  // 5
        "...XXX..XX.X....",  // 6
        "......X.........",  // 7
        "....XXXX...XX...",  // 8
        "........X.......",  // 9
        "......XXXX.....X",  // 10
        ".......X.X..X..X",  // 11
        ".........X......",  // 12
        ".XXXXXXXXXXXXX.X",  // 13
        ".XXXXXXXXXXXXXXX",  // 14
        ".......X........",  // 15
    };
    // That is 256 calls; command numbers 16 and above are covered by the command_16_refused and
    // huge_command_refused rows of the table.
    for (uint32_t c = 0; c < 16; ++c)
        for (uint32_t s = 0; s < 16; ++s) {
            PlayerCommandOutcome out;
            // A fresh outcome is given for each call, and its contents are not read.
            EXPECT_EQ(kMatrix[c][s] == 'X' ? 1 : 0, PlayerState_Accept({s, 0, 0}, c, 0, &out))
                << "command " << c << " state " << s;
        }
}

// After init, flags are all ones and field 12 (index 11) is 1. A store with flag 0x2 must not
// overwrite that 1 with the input's 111.
TEST(PlayerState, VideoConfigKeepsShowFlag) {
    VideoOutConfig stored;
    PlayerState_InitVideoConfig(&stored);
    EXPECT_EQ(0xFFFFFFFFu, stored.flags);
    EXPECT_EQ(1u, stored.fields[11]) << "pictures must be shown by default";

    VideoOutConfig in = {};
    in.flags = 0x2;
    // Each field gets its own value, 100 plus its index, so a value copied into the wrong slot
    // shows up in the failure.
    for (int i = 0; i < 13; ++i) in.fields[i] = 100 + i;
    PlayerState_StoreVideoConfig(&stored, &in);
    // With flag 0x2, only fields 2 to 6 and 10 to 11 take the input's values, and field 12 keeps
    // its 1; the others are expected to be 0.
    const uintptr_t rect[13] = {0, 101, 102, 103, 104, 105, 0, 0, 0, 109, 110, 1, 0};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(rect[i], stored.fields[i]) << "field " << i + 1;

    // Flag 0x2 is left out, but fields 2 to 6 and 10 to 11 already hold the same input values from
    // the previous store, so every field is expected to match the input.
    in.flags = 0x1 | 0x4 | 0x8 | 0x10;
    // Setting the input's field 12 to 0 shows whether these flags let field 12 be stored; the
    // expected list has 0 there.
    in.fields[11] = 0;
    PlayerState_StoreVideoConfig(&stored, &in);
    const uintptr_t all[13] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 0, 112};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(all[i], stored.fields[i]) << "field " << i + 1;
}

// Each flag bit stores a group of fields. Format (0x8) stores 0x18, which is fields 4 and 5;
// effects (0x10) stores 0x1E0, which is fields 6 to 9; 0x20 stores nothing.
TEST(PlayerState, AudioConfigStoresFlaggedGroups) {
    struct Case {
        const char* name;
        uint32_t flags;
        uint32_t stored;  // bit n-1: field n stored
    };
    // With all flags set, the expected mask is 0x7FFF, which is fields 1 to 15; field 16 is never
    // stored.
    const Case cases[] = {
        {"device", 0x1, 0x1},
        {"volume", 0x2, 0x2},
        {"mute", 0x4, 0x4},
        {"format", 0x8, 0x18},
        {"effects", 0x10, 0x1E0},
        {"configure_only", 0x20, 0},
        {"switch10", 0x40, 0x200},
        {"switch11", 0x80, 0x400},
        {"switch12", 0x100, 0x800},
        {"switch15", 0x800, 0x4000},
        {"all_never_16", 0xFFFFFFFF, 0x7FFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroing the stored config makes any field the flags don't select read 0, which the check
        // below expects.
        AudioOutConfig stored = {};
        AudioOutConfig in;
        in.flags = c.flags;
        // Values 1000 plus the index make each field distinct, so a copy into the wrong slot is
        // caught.
        for (int i = 0; i < 16; ++i) in.fields[i] = 1000 + i;
        PlayerState_StoreAudioConfig(&stored, &in);
        // Bit i of the case's mask chooses between the input value 1000+i and 0 for field i+1.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ((c.stored >> i) & 1 ? 1000u + i : 0u, stored.fields[i]) << "field " << i + 1;
    }
}

}  // namespace
