#include "app/drive_query.h"

#include <windows.h>

#include <cstring>

namespace {

// One drive's query, shared by the asking thread and its worker; the last
// of the two to let go frees it, so a worker that answers after the bound
// writes into memory that is still its own.
struct DriveQuery {
    LONG refs = 2;
    char letter = 0;
    volatile LONG stage = 0;  // 1: type known, 2: label known too
    unsigned type = 0;
    char label[1024] = {};
};

template <class Query>
void Release(Query* q) {
    if (InterlockedDecrement(&q->refs) == 0) delete q;
}

DWORD WINAPI DriveQueryThread(LPVOID param) {
    DriveQuery* q = static_cast<DriveQuery*>(param);
    const std::string root = recorder::DriveRoot(q->letter);
    q->type = ::GetDriveTypeA(root.c_str());
    InterlockedExchange(&q->stage, 1);
    if (recorder::DriveListed(q->letter, q->type)) {
        char fileSystem[1024] = {};
        ::GetVolumeInformationA(root.c_str(), q->label, sizeof q->label - 1, nullptr, nullptr,
                                nullptr, fileSystem, sizeof fileSystem - 1);
    }
    InterlockedExchange(&q->stage, 2);
    Release(q);
    return 0;
}

// The free-space query of one drive, shared like DriveQuery.
struct SpaceQuery {
    LONG refs = 2;
    char letter = 0;
    volatile LONG answer = -1;  // 0: no size, 1: a size above 0
};

DWORD WINAPI SpaceQueryThread(LPVOID param) {
    SpaceQuery* q = static_cast<SpaceQuery*>(param);
    ULARGE_INTEGER freeBytes{}, totalBytes{}, totalFree{};
    const BOOL ok = ::GetDiskFreeSpaceExA(recorder::DriveRoot(q->letter).c_str(), &freeBytes,
                                          &totalBytes, &totalFree);
    InterlockedExchange(&q->answer, ok && totalBytes.QuadPart != 0 ? 1 : 0);
    Release(q);
    return 0;
}

// The serial query of one volume, shared like DriveQuery.
struct SerialQuery {
    LONG refs = 2;
    std::string root;
    DWORD serial = 0;
    volatile LONG answer = -1;  // 0: no serial, 1: the serial is in
};

DWORD WINAPI SerialQueryThread(LPVOID param) {
    SerialQuery* q = static_cast<SerialQuery*>(param);
    DWORD serial = 0;
    const BOOL ok =
        ::GetVolumeInformationA(q->root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
    q->serial = serial;
    InterlockedExchange(&q->answer, ok ? 1 : 0);
    Release(q);
    return 0;
}

// Runs a query on a worker of its own, waiting at most boundMs for it; its
// answer, or -1 when none came in time. The caller lets go of the query.
template <class Query>
LONG AskBounded(Query* q, LPTHREAD_START_ROUTINE run, unsigned boundMs) {
    HANDLE h = CreateThread(nullptr, 0, run, q, 0, nullptr);
    if (!h) {
        Release(q);  // the worker's share
        return -1;
    }
    WaitForSingleObject(h, boundMs);
    CloseHandle(h);
    return InterlockedCompareExchange(&q->answer, 0, 0);
}

}  // namespace

bool DriveHasSpaceBounded(char letter, unsigned boundMs) {
    SpaceQuery* q = new SpaceQuery;
    q->letter = letter;
    const bool answer = AskBounded(q, SpaceQueryThread, boundMs) == 1;
    Release(q);
    return answer;
}

bool VolumeSerialBounded(const std::string& root, unsigned boundMs, uint32_t* serial) {
    SerialQuery* q = new SerialQuery;
    q->root = root;
    const bool answer = AskBounded(q, SerialQueryThread, boundMs) == 1;
    if (answer && serial) *serial = uint32_t(q->serial);
    Release(q);
    return answer;
}

std::vector<recorder::DriveInfo> QueryDrivesBounded(const std::vector<char>& letters,
                                                    unsigned boundMs) {
    std::vector<DriveQuery*> queries;
    std::vector<HANDLE> threads;
    for (char letter : letters) {
        DriveQuery* q = new DriveQuery;
        q->letter = letter;
        HANDLE h = CreateThread(nullptr, 0, DriveQueryThread, q, 0, nullptr);
        if (!h) {
            delete q;
            continue;
        }
        queries.push_back(q);
        threads.push_back(h);
    }
    const DWORD start = GetTickCount();
    for (HANDLE h : threads) {
        const DWORD spent = GetTickCount() - start;
        WaitForSingleObject(h, spent < boundMs ? boundMs - spent : 0);
        CloseHandle(h);
    }
    std::vector<recorder::DriveInfo> drives;
    for (DriveQuery* q : queries) {
        const LONG stage = InterlockedCompareExchange(&q->stage, 0, 0);
        if (stage >= 1 && recorder::DriveListed(q->letter, q->type))
            drives.push_back({q->letter, q->type, stage == 2 ? q->label : ""});
        Release(q);
    }
    return drives;
}
