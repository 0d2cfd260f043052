// The page engine's one context per process, and where it keeps the user's
// website data. Layer-internal: it names engine types.
#pragma once

#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace platform::internal {

// While it lives, what this process makes, and what the processes it starts
// then make for as long as they run, is its owner's alone: files 0600,
// folders 0700. For where the website data folders cannot keep their files
// private themselves (WebsiteDataFilesArePrivate): the engine's network
// process writes the cookie jar, the storage and the cache, and keeps the
// mask it was started with, but one the engine starts again later does not
// get it.
class PrivateFileMask {
 public:
  PrivateFileMask() noexcept : before_(umask(077)) {}
  ~PrivateFileMask() { umask(before_); }
  PrivateFileMask(const PrivateFileMask&) = delete;
  PrivateFileMask& operator=(const PrivateFileMask&) = delete;

 private:
  mode_t before_;
};

// Makes the folder at `path` and those above it that are missing, each
// 0700 (it holds cookies), and notes what it made, top first; false where a
// folder cannot be there. A copy started in the same moment (both copies of
// a first start, or New window twice) may make one of them between the look
// and the make: that folder is taken as found. Failing it there left that
// copy with no folders, an ephemeral context, and its cookies in memory
// alone, without a word.
bool MakeWebsiteFolder(const std::string& path, std::vector<std::string>& made);

// Before the toolkit starts: what the engine's web-process sandbox needs
// from the environment (web_context.cpp says what it binds).
void PrepareSandbox();
// Once the display is open, before the first web process: throws
// ESandboxError where bwrap cannot start (no user namespaces), unless the
// user chose to run pages unconfined with the engine's own switch.
void CheckSandbox();

// Whether everything made in the website data and cache folders, by any
// process at any time, is the user's alone (files 0600, folders 0700): each
// folder carries a default ACL that the kernel applies in place of the
// maker's umask and that folders made in it inherit. False on a file system
// without ACLs; true for a context that keeps nothing on disk. Makes the
// folders but not the context: the engine's network process starts while the
// context is made, and its mask is to be chosen by then.
bool WebsiteDataFilesArePrivate();

// Made on the first call. Cookies, local storage and the HTTP cache are kept
// between runs in the user's folders for the program (the data folder for
// cookies and storage, the cache folder for the cache). When either folder
// cannot be made or written, the context is ephemeral: nothing goes to disk
// and the program runs on without kept data. The folders are made, or
// tightened where they exist, to 0700, and given their default ACL. Each web
// process runs in the engine's sandbox.
WebKitWebContext* SharedWebContext();

}  // namespace platform::internal
