// Runs uidrive from a window test and reads its key=value answers. Drive()
// asks one uidrive session that lives as long as the test process (each
// answer then costs a few messages, not a process start: starts take
// seconds on a loaded machine, and a test that reads a playing clip many
// times would fall behind it); DriveOnce() runs the tool once, as a script
// does.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

inline std::string WinePath(const std::string& unixPath) {
    std::string s = "Z:" + unixPath;
    for (auto& c : s)
        if (c == '/') c = '\\';
    return s;
}

inline std::string Uidrive() {
    return WinePath(std::string(DC_BINARY_DIR) + "/tools/uidrive/uidrive.exe");
}

struct Result {
    int code = -1;
    std::string out;
};

// Ends a read that gets no answer: longer than any wait a command is given
// (the tests' bounds are 30 s), and never a speed goal.
const DWORD kUidriveAnswerBound = 120000;

// uidrive started with its standard input and output on pipes of ours (its
// errors go to our own error output). The process start is tried a few times:
// a machine under load can refuse one for a moment.
struct UidriveProcess {
    HANDLE process = nullptr, input = nullptr, output = nullptr;

    bool Start(const std::string& args, bool withInput, std::string* why) {
        SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
        HANDLE outRead = nullptr, outWrite = nullptr, inRead = nullptr, inWrite = nullptr;
        if (!CreatePipe(&outRead, &outWrite, &sa, 0)) return false;
        SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
        if (withInput) {
            if (!CreatePipe(&inRead, &inWrite, &sa, 0)) {
                CloseHandle(outRead);
                CloseHandle(outWrite);
                return false;
            }
            SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
        }
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = outWrite;
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        si.hStdInput = withInput ? inRead : GetStdHandle(STD_INPUT_HANDLE);
        PROCESS_INFORMATION pi = {};
        std::string cmd = "\"" + Uidrive() + "\" " + args;
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            if (attempt) Sleep(200);
            started = CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                     &si, &pi) != FALSE;
        }
        const DWORD error = GetLastError();
        CloseHandle(outWrite);
        if (inRead) CloseHandle(inRead);
        if (!started) {
            *why = "uidrive did not start: error " + std::to_string(error);
            CloseHandle(outRead);
            if (inWrite) CloseHandle(inWrite);
            return false;
        }
        CloseHandle(pi.hThread);
        process = pi.hProcess;
        output = outRead;
        input = inWrite;
        return true;
    }
    bool Alive() const { return process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }
    // Appends what the tool has written so far to out; false once the pipe
    // is broken (the tool ended and everything was read).
    bool Drain(std::string* out) {
        for (;;) {
            DWORD avail = 0;
            if (!PeekNamedPipe(output, nullptr, 0, nullptr, &avail, nullptr)) return false;
            if (avail == 0) return true;
            char buf[4096];
            DWORD n = 0;
            if (!ReadFile(output, buf, avail < sizeof buf ? avail : sizeof buf, &n, nullptr) ||
                n == 0)
                return false;
            out->append(buf, n);
        }
    }
    void End(DWORD bound) {
        if (input) CloseHandle(input);
        input = nullptr;
        if (process) {
            if (WaitForSingleObject(process, bound) == WAIT_TIMEOUT) TerminateProcess(process, 99);
            CloseHandle(process);
        }
        process = nullptr;
        if (output) CloseHandle(output);
        output = nullptr;
    }
};

// Runs uidrive once with args, collecting its standard output; the read is
// bounded, and does not wait for the pipe's end once the tool has ended
// (a program it started could hold a copy of the pipe).
inline Result DriveOnce(const std::string& args) {
    Result r;
    UidriveProcess p;
    if (!p.Start(args, false, &r.out)) return r;
    const DWORD start = GetTickCount();
    bool ended = false;
    while (!ended) {
        ended = WaitForSingleObject(p.process, 5) == WAIT_OBJECT_0;
        if (!p.Drain(&r.out)) break;
        if (!ended && GetTickCount() - start >= kUidriveAnswerBound) {
            r.out += "\nuidrive gave no answer within the bound";
            p.End(0);
            return r;
        }
    }
    DWORD code = 0;
    if (WaitForSingleObject(p.process, kUidriveAnswerBound) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(p.process, &code))
        r.code = static_cast<int>(code);
    p.End(0);
    return r;
}

// The session: started at the first command, ended with the test process.
// A session that stops answering is ended, and the next command starts a
// fresh one (the command it did not answer fails).
class UidriveSession {
public:
    ~UidriveSession() {
        if (p_.input) {
            DWORD n = 0;
            WriteFile(p_.input, "quit\n", 5, &n, nullptr);
        }
        p_.End(5000);
    }
    Result Ask(const std::string& args) {
        std::lock_guard<std::mutex> hold(lock_);
        Result r;
        if (!p_.Alive()) {
            p_.End(0);
            pending_.clear();
            if (!p_.Start("session", true, &r.out)) return r;
        }
        std::string line = args + "\n";
        DWORD n = 0;
        if (!WriteFile(p_.input, line.data(), static_cast<DWORD>(line.size()), &n, nullptr) ||
            n != line.size()) {
            r.out = "uidrive session took no command";
            p_.End(0);
            return r;
        }
        const DWORD start = GetTickCount();
        for (;;) {
            size_t nl;
            while ((nl = pending_.find('\n')) != std::string::npos) {
                std::string l = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                if (!l.empty() && l.back() == '\r') l.pop_back();
                if (l.compare(0, 4, "end=") == 0) {
                    r.code = std::atoi(l.c_str() + 4);
                    return r;
                }
                r.out += l + "\n";
            }
            // Whether it lives is asked before the read, so that what it
            // wrote before its end is read first.
            const bool alive = p_.Alive();
            const size_t had = pending_.size();
            const bool open = p_.Drain(&pending_);
            if (pending_.size() != had) continue;
            if (!open || !alive) {
                r.out += pending_ + "uidrive session ended without an answer";
                pending_.clear();
                p_.End(0);
                return r;
            }
            if (GetTickCount() - start >= kUidriveAnswerBound) {
                r.out += pending_ + "uidrive session gave no answer within the bound";
                pending_.clear();
                p_.End(0);
                return r;
            }
            Sleep(1);
        }
    }

private:
    std::mutex lock_;
    UidriveProcess p_;
    std::string pending_;
};

// Runs a uidrive command (its command line without the program) in the test's
// session.
inline Result Drive(const std::string& args) {
    static UidriveSession session;
    return session.Ask(args);
}

inline std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) v.push_back(line);
    }
    return v;
}

// key=value words of a line; text= takes the rest of the line.
inline std::map<std::string, std::string> Fields(const std::string& line) {
    std::map<std::string, std::string> f;
    size_t at = 0;
    while (at < line.size()) {
        size_t eq = line.find('=', at);
        if (eq == std::string::npos) break;
        std::string key = line.substr(at, eq - at);
        if (key == "text") {
            f[key] = line.substr(eq + 1);
            break;
        }
        size_t sp = line.find(' ', eq);
        f[key] = line.substr(eq + 1, sp == std::string::npos ? std::string::npos : sp - eq - 1);
        if (sp == std::string::npos) break;
        at = sp + 1;
    }
    return f;
}

inline std::string Value(const std::string& out, const std::string& key) {
    for (const auto& l : Lines(out)) {
        auto f = Fields(l);
        if (f.count(key)) return f[key];
    }
    return "<none>";
}

}  // namespace
