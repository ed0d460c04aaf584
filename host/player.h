#pragma once
// Plays a scenario in the IDE with the registered add-in, printing what the person sees.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/scenario.h"

#include "platform/vbide/events.h"

namespace vbide {
class VBE;
}

namespace host {

class Player {
 public:
  // Relative paths of the script are taken from `baseFolder` (the script's folder). The
  // transcript goes to `out`. While the player lives, time passes only as the scenario lets it.
  Player(std::ostream& out, std::filesystem::path baseFolder);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Plays the actions in order. The first that cannot be carried out ends the play with a
  // ScenarioError naming its line. At the end, a queued answer or form script that nothing
  // asked for is such an error too.
  void Play(const std::vector<Action>& actions);

  // The IDE closes: connected add-ins are told and let go, and what they stored meanwhile reaches
  // the registry. Returns what failed (also in the transcript); nothing when all went well.
  std::vector<std::string> Close();

  vbide::VBE& Ide();

 private:
  class Transcript;
  void Run(const Action& action);
  void RunComponent(const Action& action);
  void RunExplorer(const Action& action);
  void RunControl(const Action& action);
  void ReportJournal();
  void TellSaveNotes();
  // Removes what interrupted saves left in the folders of the file opened and of the projects
  // the open added after the first `projectsBefore`, and reports it.
  void RemoveLeftovers(const std::filesystem::path& opened, int32_t projectsBefore);
  static bool Queues(const Action& action);
  // Fails for an answer or form script left over once `after` (none: the script) has ended.
  void CheckAllUsed(const Action* after);
  std::filesystem::path Resolve(const std::string& path) const;
  // The file a path the script names most likely means, when it is not there: "; there is ...".
  std::string NearlyNamed(const std::string& written) const;
  // A path as the transcript shows it: from the script's folder when it lies below it.
  std::string Named(const std::filesystem::path& path) const;
  bool AddInConnected() const;
  // Why a click path finds nothing, for the person who wrote it.
  std::string NoSuchCommand(const std::string& path, const std::string& description) const;

  std::ostream& mOut;
  std::filesystem::path mBase;
  bool mClockWasManual = false;
  std::shared_ptr<vbide::VBE> mVbe;
  std::unique_ptr<Transcript> mTranscript;
  std::vector<const Action*> mFormScripts;
  size_t mJournalSeen = 0;
  std::shared_ptr<vbide::VBComponentsEvents> mComponentEvents;
  vbide::Subscription mComponentAdded;
};

}  // namespace host
