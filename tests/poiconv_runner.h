#pragma once
// Runs poiconv as a user does: a subprocess in a folder, with its exit
// status, its standard output and its standard error.

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <string>
#include <vector>

#include "test_util.h"

namespace poi::test {

struct Result {
  int status;
  std::string out;
  std::string err;
};

#ifdef _WIN32

inline std::wstring Wide(const std::string& utf8) { return PathOf(utf8).wstring(); }

// An argument quoted so that CommandLineToArgvW reads it back unchanged:
// backslashes count only before a double quote.
inline std::wstring QuoteArgument(const std::wstring& arg) {
  std::wstring q = L"\"";
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    for (; i < arg.size() && arg[i] == L'\\'; ++i) ++backslashes;
    if (i == arg.size()) {
      q.append(backslashes * 2, L'\\');
      break;
    }
    q.append(arg[i] == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    q.push_back(arg[i]);
  }
  return q + L"\"";
}

// Runs poiconv in `dir` with the given arguments and standard input, or
// with standard input read from the file `stdinFile` in `dir`. No command
// prefix is known on Windows; `prefix` must be empty.
inline Result RunPoiconv(const TempDir& dir, const std::vector<std::string>& args, const std::string& input = "",
                         const std::string& stdinFile = ".stdin", const std::string& prefix = "") {
  if (!prefix.empty()) return Result{-1, "", "no command prefix on Windows"};
  if (stdinFile == ".stdin") WriteFile(dir / ".stdin", input);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  auto open = [&](const std::string& name, DWORD access, DWORD disposition) {
    return ::CreateFileW(Wide(dir / name).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  const HANDLE in = open(stdinFile, GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = open(".stdout", GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = open(".stderr", GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  fs::path program = PathOf(POICONV_PATH);
  std::wstring command = QuoteArgument(program.make_preferred().wstring());
  for (const auto& a : args) command += L" " + QuoteArgument(Wide(a));
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        dir.path().wstring().c_str(), &startup, &process);
  for (HANDLE h : {in, out, err}) ::CloseHandle(h);
  DWORD status = static_cast<DWORD>(-1);
  if (started) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
  }
  return Result{static_cast<int>(status), ReadFile(dir / ".stdout"), ReadFile(dir / ".stderr")};
}

#else

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs poiconv in `dir` with the given arguments and standard input, or
// with standard input read from the file `stdinFile` in `dir`. `prefix` is
// put before the program, a command that runs it in another way.
inline Result RunPoiconv(const TempDir& dir, const std::vector<std::string>& args, const std::string& input = "",
                         const std::string& stdinFile = ".stdin", const std::string& prefix = "") {
  if (stdinFile == ".stdin") WriteFile(dir / ".stdin", input);
  std::string cmd = "cd " + Quote(dir.path().string()) + " && " + prefix + Quote(POICONV_PATH);
  for (const auto& a : args) cmd += " " + Quote(a);
  cmd += " < " + Quote(stdinFile) + " > .stdout 2> .stderr";
  int raw = std::system(cmd.c_str());
  return Result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir / ".stdout"), ReadFile(dir / ".stderr")};
}

#endif

}  // namespace poi::test
