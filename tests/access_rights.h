#pragma once
// File permissions in tests. Root passes every permission check, so a test
// of a refused access drops the two capabilities that let it do so, for as
// long as it needs the refusal. Windows has no POSIX permissions: there
// nothing applies, and a locked file stands in for a refused access.

#ifdef _WIN32

#include <string>

namespace poi::test {

class PermissionsApply {
 public:
  bool applies() const { return false; }
};

inline std::string WithoutOverridePrefix() { return ""; }

}  // namespace poi::test

#else

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace poi::test {

class PermissionsApply {
 public:
  PermissionsApply() {
    if (::geteuid() != 0) {
      applies_ = true;
      return;
    }
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2];
    std::memcpy(lowered, saved_, sizeof lowered);
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    applies_ = lowered_;
  }
  ~PermissionsApply() {
    if (lowered_) ::syscall(SYS_capset, &header_, saved_);
  }
  PermissionsApply(const PermissionsApply&) = delete;
  PermissionsApply& operator=(const PermissionsApply&) = delete;

  // False when this process could not give up its override.
  bool applies() const { return applies_; }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool lowered_ = false;
  bool applies_ = false;
};

// A command prefix under which a child process meets the permissions too:
// as root it runs without the override capabilities, which a plain exec
// would give back. Empty when no prefix is needed.
inline std::string WithoutOverridePrefix() {
  if (::geteuid() != 0) return "";
  return "setpriv --bounding-set=-dac_override,-dac_read_search ";
}

}  // namespace poi::test

#endif
