#include "ui/main/web_actions.h"

#include "build_constants.h"
#include "engine/settings/product.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/version_fetch.h"
#include "ui/message_boxes.h"
#include "ui/wx_text.h"

namespace quillmark {
namespace {

constexpr int64_t kSecondsPerDay = 86'400;
constexpr int kPeriodDays[] = {1, 7, 30, 90, 180};  // by Update Range; Never has none
constexpr int kDefaultPeriodDays = 30;

}  // namespace

int VersionNumber(const std::string& text) { return ReadInteger(text, {}, false); }

std::optional<int> UpdatePeriodDays(UpdateRange range) {
  if (range == UpdateRange::Never) return std::nullopt;
  const auto index = static_cast<size_t>(ChoiceIndex(range));
  // The table is indexed by the choice's position, so its order must follow UpdateRange; an index
  // beyond it falls back to 30 days.
  return index < std::size(kPeriodDays) ? kPeriodDays[index] : kDefaultPeriodDays;
}

bool UpdateCheckDue(UpdateRange range, int64_t lastQuestion, int64_t now) {
  const std::optional<int> days = UpdatePeriodDays(range);
  // With 7 days the question falls due 604,801 seconds after the last one, not at 604,800.
  return days && lastQuestion + *days * kSecondsPerDay < now;
}

void CheckForUpdate(WindowSession& session) {
  const int version = VersionNumber(FetchVersionText(session.updateAddress, ProductTitle()));
  // A text without a leading number reads as 0 and is reported as a connection problem.
  if (version == 0) {
    ShowError(session.catalogue, session.Text("Msg", "Internet connection problems"));
  } else if (version <= kProgramVersion) {
    ShowInfo(session.Text("Msg", "No Update"), session.Text("Msg", "No Update Text"));
  } else if (AskYesNo(session.Text("Msg", "New Update Text"), session.Text("Msg", "New Update"), MessageIcon::Question)) {
    session.Open(build::kWebSite);
  }
}

void ScheduledUpdateCheck(WindowSession& session, int64_t now) {
  Settings& settings = session.settings;
  if (!UpdateCheckDue(settings.updateRange, settings.updateDate, now)) return;
  if (AskYesNo(session.Text("Msg", "Ask check for updates"), session.Text("Msg", "Check for Updates"),
               MessageIcon::Question)) {
    CheckForUpdate(session);
  }
  // Noted for either answer, so a refusal also waits a full period before the next question.
  settings.updateDate = static_cast<int32_t>(now);
}

void OpenManual(WindowSession& session) {
  session.Open(ProgramFile("quillmark.html", "../share/doc/quillmark-cli/quillmark.html"));
}

void SendFeedback(WindowSession& session) {
  session.Open(std::string("mailto:") + build::kSupportMail + "?subject=" + ProductTitle() + " Feedback");
}

void VisitHomepage(WindowSession& session) { session.Open(build::kWebSite); }

}  // namespace quillmark
