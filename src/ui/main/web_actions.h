#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/settings/setting_values.h"
#include "ui/session.h"

// The update check and what the main window hands to the desktop: the
// manual, the feedback mail and the homepage.
namespace quillmark {

// The release number at the start of a version text ("291" for 2.9.1):
// its leading digits with an optional sign; 0 when there are none.
int VersionNumber(const std::string& text);

// Days between two scheduled questions; none for Never. Unknown ranges
// count as a month.
std::optional<int> UpdatePeriodDays(UpdateRange range);

// Whether the period has passed since the last question, strictly.
bool UpdateCheckDue(UpdateRange range, int64_t lastQuestion, int64_t now);

// Asks the maker's web site for the newest version and says what it found.
void CheckForUpdate(WindowSession& session);

// At start-up: asks whether to check when the period has passed, and notes
// the time of the question.
void ScheduledUpdateCheck(WindowSession& session, int64_t now);

// The web commands of the main window.
void OpenManual(WindowSession& session);
void SendFeedback(WindowSession& session);
void VisitHomepage(WindowSession& session);

}  // namespace quillmark
