// The Windows side of console.h. argv holds the arguments in the ANSI code
// page, which loses every character outside it, so they are taken as UTF-16
// from the system. The C runtime opens the standard streams in text mode,
// which would stop reading at a Ctrl-Z and write CR LF for every LF.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "cli/console.h"
#include "poi/interrupt.h"
#include "poi/text_encoding.h"

namespace poi {

std::vector<std::string> CommandLineArguments(int, char**) {
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) {
    // wchar_t is a 16-bit unit on Windows.
    args.push_back(Utf16ToUtf8(reinterpret_cast<const char16_t*>(wide[i])));
  }
  ::LocalFree(wide);
  return args;
}

void PrepareStandardStreams() {
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  // Our messages are UTF-8. The console keeps its code page after we end,
  // so the one it had is given back then.
  static const UINT previous = ::GetConsoleOutputCP();
  if (previous != 0 && previous != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
    std::atexit([] { ::SetConsoleOutputCP(previous); });
  }
}

bool StandardErrorIsTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

void HandleInterrupts() {
  ::SetConsoleCtrlHandler(
      [](DWORD event) -> BOOL {
        if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
        // The second one takes the system's way: the program ends.
        if (InterruptRequested()) return FALSE;
        RequestInterrupt();
        return TRUE;
      },
      TRUE);
}

}  // namespace poi
