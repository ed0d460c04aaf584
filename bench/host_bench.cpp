// The whole road of a person's project through the host: open a generated project of about
// 10 MB (150 modules, classes and forms of the shapes real code has), connect the add-in, format
// the whole project, insert error handlers into it, remove them, save. Each run's speed is
// given in bytes of code per second, beside the time of opening and saving, and the peak heap
// of the whole road against the size of the code, as written and as the IDE holds it at its
// largest (after insertion).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/heap_counter.h"
#include "host/player.h"
#include "host/scenario.h"
#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/vbide/addin_manager.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"

namespace {

namespace fs = std::filesystem;

// One procedure of the kinds real modules hold, numbered `n` within its module.
void Procedure(std::string& out, int n, bool form) {
  const std::string id = std::to_string(n);
  switch (n % 8) {
    case 0:
      out += "'errMarker: Standard\r\n";
      out += "Public Function Total" + id + "(ByVal rows As Collection, _\r\n";
      out += "                        Optional ByVal factor As Double = 1#) As Double\r\n";
      out += "    Dim i As Long, sum As Double ' running sum\r\n";
      out += "    For i = 1 To rows.Count\r\n";
      out += "        If rows(i).Visible Then sum = sum + rows(i).Amount * factor\r\n";
      out += "    Next i\r\n";
      out += "    Total" + id + " = sum\r\n";
      out += "End Function\r\n\r\n";
      break;
    case 1:
      out += "Private Sub " + std::string(form ? "cmdRun" + id + "_Click" : "Run" + id) + "()\r\n";
      out += "    On Error GoTo Failed\r\n";
      out += "    Dim sql As String\r\n";
      out += "    sql = \"SELECT Name, Amount FROM Orders \" & _\r\n";
      out += "          \"WHERE Amount > 10 AND Name <> '' \" & _\r\n";
      out += "          \"ORDER BY Name\"\r\n";
      out += "    Select Case mMode\r\n";
      out += "    Case 0: mStatus = \"idle\"\r\n";
      out += "    Case 1, 2\r\n";
      out += "        mStatus = \"busy: \" & CStr(mMode)\r\n";
      out += "    Case Else\r\n";
      out += "        Debug.Print \"On Error GoTo 0\"\r\n";
      out += "    End Select\r\n";
      out += "    Exit Sub\r\n";
      out += "Failed:\r\n";
      out += "    MsgBox Err.Description, vbCritical\r\n";
      out += "End Sub\r\n\r\n";
      break;
    case 2:
      out += "Public Property Get Value" + id + "() As Long\r\n";
      out += "Attribute Value" + id + ".VB_Description = \"The value\"\r\n";
      out += "    Value" + id + " = mValue\r\n";
      out += "End Property\r\n\r\n";
      out += "Public Property Let Value" + id + "(ByVal v As Long)\r\n";
      out += "    ' a note that goes on _\r\n";
      out += "\r\n";
      out += "    mValue = v\r\n";
      out += "End Property\r\n\r\n";
      break;
    case 3:
      out += "Private Function Parse" + id + "(ByVal text As String) As Long\r\n";
      out += "10  Dim parts() As String\r\n";
      out += "20  parts = Split(text, \":\")\r\n";
      out += "30  If UBound(parts) < 1 Then GoTo 60\r\n";
      out += "40  Parse" + id + " = CLng(parts(1))\r\n";
      out += "50  Exit Function\r\n";
      out += "60  Parse" + id + " = -1\r\n";
      out += "End Function\r\n\r\n";
      break;
    case 4:
      out += "#If VBA7 Then\r\n";
      out += "Public Function Handle" + id + "(ByVal h As LongPtr) As LongPtr\r\n";
      out += "#Else\r\n";
      out += "Public Function Handle" + id + "(ByVal h As Long) As Long\r\n";
      out += "#End If\r\n";
      out += "    Handle" + id + " = h\r\n";
      out += "End Function\r\n\r\n";
      break;
    case 5:
      out += "Public Function One" + id + "() As Long: One" + id + " = 1: End Function\r\n\r\n";
      break;
    case 6:
      out += "Public Sub Fill" + id + "(lst As Object)\r\n";
      out += "    Dim v As Variant\r\n";
      out += "    With lst\r\n";
      out += "        .Clear\r\n";
      out += "        For Each v In mItems\r\n";
      out += "            .AddItem v: .ItemData(.NewIndex) = Len(v)\r\n";
      out += "        Next\r\n";
      out += "    End With\r\n";
      out += "    Do While lst.ListCount > 100\r\n";
      out += "        lst.RemoveItem 0\r\n";
      out += "    Loop\r\n";
      out += "End Sub\r\n\r\n";
      break;
    default:
      out += "Private Sub Wait" + id + "(ByVal ms As Long)\r\n";
      out += "    Dim t As Single\r\n";
      out += "    t = Timer\r\n";
      out += "Again:\r\n";
      out += "    DoEvents\r\n";
      out += "    If (Timer - t) * 1000 < ms Then GoTo Again\r\n";
      out += "End Sub\r\n\r\n";
      break;
  }
}

std::string Declarations() {
  return "Option Explicit\r\n"
         "#If VBA7 Then\r\n"
         "Private Declare PtrSafe Function GetTickCount Lib \"kernel32\" () As Long\r\n"
         "#Else\r\n"
         "Private Declare Function GetTickCount Lib \"kernel32\" () As Long\r\n"
         "#End If\r\n"
         "Private mValue As Long\r\n"
         "Private mMode As Integer, mStatus As String\r\n"
         "Private mItems As New Collection\r\n\r\n";
}

// Writes the project; returns the bytes of code it holds.
size_t WriteProject(const fs::path& folder, size_t bytes, int files) {
  fs::create_directories(folder);
  std::string vbp = "Type=Exe\r\n";
  size_t total = 0;
  for (int f = 0; f < files; ++f) {
    const int kind = f % 3;  // module, class, form
    const std::string name = (kind == 0 ? "mod" : kind == 1 ? "C" : "frm") + std::to_string(f);
    std::string text;
    if (kind == 1) {
      text += "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\nEND\r\n";
    } else if (kind == 2) {
      text += "VERSION 5.00\r\nBegin VB.Form " + name +
              " \r\n   Caption         =   \"Orders\"\r\n   ClientHeight    =   3195\r\n"
              "   Begin VB.CommandButton cmdRun1 \r\n      Caption         =   \"Run\"\r\n"
              "      Height          =   375\r\n   End\r\nEnd\r\n";
    }
    text += "Attribute VB_Name = \"" + name + "\"\r\n";
    if (kind != 0)
      text += "Attribute VB_GlobalNameSpace = False\r\nAttribute VB_Creatable = False\r\n";
    const size_t head = text.size();
    text += Declarations();
    for (int n = 0; text.size() - head < bytes / files; ++n) Procedure(text, n, kind == 2);
    total += text.size() - head;
    const std::string file = name + (kind == 0 ? ".bas" : kind == 1 ? ".cls" : ".frm");
    std::ofstream(folder / file, std::ios::binary) << text;
    vbp += (kind == 0   ? "Module=" + name + "; "
            : kind == 1 ? "Class=" + name + "; "
                        : "Form=") +
           file + "\r\n";
  }
  vbp += "Name=\"Road\"\r\n";
  std::ofstream(folder / "Road.vbp", std::ios::binary) << vbp;
  return total;
}

constexpr const char* kFormat =
    "form frmFormatText\n"
    "  choose ComModule Current Project   [Road]\n"
    "  press btmRun\n"
    "end\n"
    "click Brevanto/Code Formatter\n";
constexpr const char* kInsert =
    "form frmInsertErrorHandlerCode\n"
    "  choose ComInsertIN Current Project   [Road]\n"
    "  choose ComModule Standard\n"
    "  choose ComForm Standard\n"
    "  press btmBegin\n"
    "end\n"
    "answer OK\n"
    "click Brevanto/Insert Error Handler Code\n";
constexpr const char* kRemove =
    "form frmRemoveErrorHandlerCode\n"
    "  choose ComRemoveFrom Current Project   [Road]\n"
    "  press btmBegin\n"
    "end\n"
    "click Brevanto/Remove Error Handler Code\n";

// Wall time and the process's processor time of one play: on a machine shared with other work
// the second shows the road's own cost.
struct Times {
  double wall = 0;
  double cpu = 0;
  Times& operator+=(const Times& t) {
    wall += t.wall;
    cpu += t.cpu;
    return *this;
  }
};

double CpuNow() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The bytes of code the IDE holds now, as a file would hold them (lines with CR LF), read in
// place.
size_t CodeBytes(host::Player& player) {
  size_t bytes = 0;
  for (const auto& project : player.Ide().VBProjects())
    for (const auto& component : project->VBComponents())
      if (auto module = component->CodeModule()) {
        const auto& lines = module->RawLines();
        for (size_t i = 0; i < lines.size(); ++i) bytes += lines[i].text.size() + 2;
      }
  return bytes;
}

Times Play(host::Player& player, const std::string& script) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu = CpuNow();
  player.Play(host::ParseScenario(script));
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          CpuNow() - cpu};
}

// Args: kilobytes of code and files.
void BM_HostRoad(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "brevanto-road-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const fs::path folder = pattern;
  reg::UseHiveFile((folder / "registry.reg").string());
  vbide::RegisterServer(BREVANTO_ADDIN_LIBRARY);
  const size_t bytes = static_cast<size_t>(state.range(0)) << 10;
  const int files = static_cast<int>(state.range(1));
  size_t code = 0;
  size_t largest = 0;
  Times open, format, insert, remove, save;
  double peak = 0;
  for (auto _ : state) {
    fs::remove_all(folder / "Road");
    code = WriteProject(folder / "Road", bytes, files);
    // A person's project is at rest on the disk when it is opened, not in memory waiting to be
    // written: a save then has the old files' space to give back as well.
    sync();
    win::ResetWindowSystem();
    forms::User::Get().Reset();
    // The scripted user pauses between actions as a person would, and the add-in's timers (the
    // explorer's refresh after edits) run in those pauses; on the manual clock the pauses take
    // no time of their own, while the work done in them is still timed.
    win::Clock::UseManualClock();
    std::ostringstream transcript;
    const int64_t base = gLive.load();
    gPeak.store(base);
    {
      host::Player player(transcript, folder);
      open += Play(player, "open Road/Road.vbp\n");
      Play(player, "connect\n");
      const Times f = Play(player, kFormat);
      const Times i = Play(player, kInsert);
      largest = std::max({largest, code, CodeBytes(player)});
      const Times r = Play(player, kRemove);
      save += Play(player, "save\n");
      player.Close();
      format += f;
      insert += i;
      remove += r;
      state.SetIterationTime(f.wall + i.wall + r.wall);
    }
    win::Clock::UseRealClock();
    peak = std::max(peak, static_cast<double>(gPeak.load() - base));
  }
  const double n = static_cast<double>(state.iterations());
  const double mb = static_cast<double>(code) / 1e6;
  auto rate = [&](double seconds) { return mb / (seconds / n); };
  state.counters["code_MB"] = mb;
  state.counters["open+save_s"] = (open.wall + save.wall) / n;
  state.counters["open+save_MBps"] = rate(open.wall + save.wall);
  state.counters["open+save_cpu_MBps"] = rate(open.cpu + save.cpu);
  state.counters["open_s"] = open.wall / n;
  state.counters["save_s"] = save.wall / n;
  state.counters["save_cpu_s"] = save.cpu / n;
  state.counters["format_MBps"] = rate(format.wall);
  state.counters["format_cpu_MBps"] = rate(format.cpu);
  state.counters["insert_MBps"] = rate(insert.wall);
  state.counters["insert_cpu_MBps"] = rate(insert.cpu);
  state.counters["remove_MBps"] = rate(remove.wall);
  state.counters["remove_cpu_MBps"] = rate(remove.cpu);
  state.counters["peak_per_code_byte"] = peak / static_cast<double>(code);
  // Insertion adds a header and a footer to every procedure: the code the IDE holds grows.
  state.counters["code_after_insert_MB"] = static_cast<double>(largest) / 1e6;
  state.counters["peak_per_held_code_byte"] = peak / static_cast<double>(largest);
  fs::remove_all(folder);
}
BENCHMARK(BM_HostRoad)
    ->Args({10 << 10, 150})
    ->Args({24, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
