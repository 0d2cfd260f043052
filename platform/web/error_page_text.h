// The Russian pages the browser control shows in place of a page that did not
// load. The engine's own messages come from its network process, which runs
// in the C locale, so they are English whatever the user's language: the text
// here is chosen from the error's domain and code, and the engine's message is
// shown only small, as a technical detail. Every text from outside (the
// address, the engine's message, the certificate's names) is escaped, and the
// pages carry no script.
#pragma once

#include <gio/gio.h>

#include <string>
#include <utility>
#include <vector>

namespace platform::internal {

// The program's own addresses that its error pages link to. The control
// intercepts navigations to them; nothing is ever loaded from them.
inline constexpr char ErrorPageScheme[] = "trundel-error";
inline constexpr char ReloadAction[] = "trundel-error:reload";
inline constexpr char ContinuePrefix[] = "trundel-error:continue/";

struct FailurePage {
  FailurePage() = default;
  FailurePage(std::string heading_text, std::string what, std::string advice_text)
      : heading(std::move(heading_text)), what_happened(std::move(what)), advice(std::move(advice_text)) {}

  std::string title;          // the page's own title, or empty: it has none
  std::string heading;
  std::string what_happened;  // plain words, may name the address's host
  std::string advice;
  std::string address;        // the address that failed, as given
  std::string detail;         // technical detail in small print, or empty
  bool offer_reload = true;
  // For a certificate that was not accepted.
  std::vector<std::string> reasons;
  std::vector<std::pair<std::string, std::string>> certificate;  // label, value
  std::string continue_href;  // empty: no «Продолжить»
};

// Nothing is shown for these: a load the user stopped, a navigation that
// became a download.
bool ShowsNoPage(const GError* error);

FailurePage DescribeLoadFailure(const std::string& address, const GError* error);
// A direct load of a port the engine never connects to: it shows an empty
// page and reports nothing.
FailurePage DescribeBlockedPort(const std::string& address);
// A server sent the load for `address` on to `target`, which the engine
// refused to load as a page (a page written into the address, a file, a
// script, another scheme, another service's port).
FailurePage DescribeRefusedRedirect(const std::string& address, const std::string& target, const GError* error);
// A frame of the page at `address` was sent on to the file `target`, which
// ended the page (error_pages.cpp says how).
FailurePage DescribeRefusedFrameRedirect(const std::string& address, const std::string& target);
FailurePage DescribeCertificateFailure(const std::string& address, GTlsCertificate* certificate,
                                       GTlsCertificateFlags flags, const std::string& continue_href);
// Why a page's web process ended.
enum class StopCause { NotAnswering, OutOfMemory, Crash };
// The page whose web process ended with no command to follow. It names
// itself in its title; Reload is the window's command, which loads the
// page's address anew.
FailurePage DescribeStoppedPage(const std::string& address, StopCause cause);
// The reasons, one Russian sentence for each flag that is set.
std::vector<std::string> CertificateReasons(GTlsCertificateFlags flags, const std::string& host);

std::string FailurePageHtml(const FailurePage& page);

// The host of an address as the engine names it (an IPv6 host without
// brackets), or empty.
std::string HostOf(const std::string& address);

}  // namespace platform::internal
