#include <wx/bmpbuttn.h>
#include <wx/bmpcbox.h>
#include <wx/clipbrd.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "support/bmp_builder.h"
#include "support/temp_folder.h"
#include "ui/main/file_list.h"
#include "ui/wx_text.h"
#include "main_window_fixture.h"
#include "window_support.h"

namespace quillmark {
namespace {

using test::AnswerBox;
using test::Shown;

class InputListTest : public MainWindowTest {
 protected:
  // Returns the full path, which the tests compare with the rows. The name may contain folders, as
  // in "sub/deeper/c.bmp".
  std::string Picture(const std::string& name) { return files_.Write(name, test::RandomBmp(4, 4, 1)); }
  // This and Rows() go through window_, so a test has to call Open() first.
  std::string Status() { return FromWx(window_->GetStatusBar()->GetStatusText()); }
  std::vector<std::string> Rows() { return window_->Files()->Paths(); }
  // The list as if the user had clicked into it, which opens its shortcuts.
  void FocusList() {
    window_->Files()->SetFocus();
    // The event carries no key code, so it stands for no particular key. The list is named as its
    // source, as it would be for a key typed there.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.SetEventObject(window_->Files());
    window_->Files()->ProcessWindowEvent(key);
  }

  // GoogleTest makes a new fixture for each test, so each gets its own folder and names can be
  // reused between tests.
  test::TempFolder files_;
};

TEST_F(InputListTest, ChooserAddsFilesFromTheDialogAndAFolderFromThePicker) {
  const std::string a = Picture("a.bmp");
  const std::string upper = Picture("B.BMP");
  const std::string empty = files_.Write("empty.bmp", "");
  const std::string text = files_.Write("note.txt", "x");
  const std::string deep = Picture("sub/deeper/c.bmp");
  MainWindow& window = Open();
  AnswerPathDialogs({{a, upper, empty, text}, {files_ / "sub"}});

  wxSize chooserSize;
  test::WhenShown chooseFiles(
      "Add Input Files...",
      [&](wxWindow& chooser) {
        chooserSize = chooser.GetClientSize();
        test::SaveScreenshotAsShown(chooser, "add_input_chooser");
        test::Click(chooser.GetChildren().front());
      },
      300);
  test::Choose(window, Command::SelectInputFiles);
  EXPECT_TRUE(chooseFiles.Happened());
  EXPECT_EQ(chooserSize, wxSize(270, 160));
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].kind, PathDialogKind::OpenFiles);
  EXPECT_EQ(asked_[0].title, "Select Input Files");
  EXPECT_TRUE(asked_[0].filter.starts_with("All Supported Files|*.rle;*.dib;*.bmp|")) << asked_[0].filter;
  EXPECT_TRUE(asked_[0].filter.ends_with("|All Files (*.*)|*.*")) << asked_[0].filter;
  EXPECT_EQ(Rows(), (std::vector<std::string>{a, upper}));
  // The first file chose the output folder.
  EXPECT_EQ(FromWx(window.OutputFolders()->GetValue()), files_.Path() + "/");
  EXPECT_TRUE(settings_.recentOutFolders.starts_with(files_.Path() + "/"));
  EXPECT_EQ(session_.inputFile, text);

  test::WhenShown chooseFolder("Add Input Files...", [](wxWindow& chooser) {
    test::Click(chooser.GetChildren()[2]);  // after the first button and its label
  });
  test::Choose(window, Command::SelectInputFiles);
  ASSERT_EQ(asked_.size(), 2u);
  EXPECT_EQ(asked_[1].kind, PathDialogKind::Folder);
  EXPECT_EQ(asked_[1].folder, files_.Path() + "/");  // where the last file was
  EXPECT_EQ(Rows().back(), deep);
  EXPECT_EQ(Status(), "Import complete, new files added: 1");
  EXPECT_EQ(*session_.job.inputs.files.Find(deep), "deeper/");
  EXPECT_EQ(session_.job.inputs.files.Size(), Rows().size());

  // Closed without a choice, by the close box or by Escape: no dialog.
  test::WhenShown closeChooser("Add Input Files...", [](wxWindow& chooser) { chooser.Close(); });
  test::Choose(window, Command::SelectInputFiles);
  EXPECT_EQ(asked_.size(), 2u);
  test::WhenShown escape("Add Input Files...", [](wxWindow& chooser) { test::PressKey(chooser, WXK_ESCAPE); }, 100);
  // A chooser Escape left open is closed after a while, so that the test ends.
  test::WhenShown stillOpen("Add Input Files...", [](wxWindow& chooser) { chooser.Close(); }, 3000);
  test::Choose(window, Command::SelectInputFiles);
  EXPECT_TRUE(escape.Happened());
  EXPECT_FALSE(stillOpen.Happened());
  EXPECT_EQ(asked_.size(), 2u);
}

TEST_F(InputListTest, DropImportsFoldersThenAddsFilesAndSkipsWhatCannotBeConverted) {
  const std::string one = Picture("one/x.bmp");
  const std::string two = Picture("one/y.bmp");
  const std::string three = Picture("two/z.bmp");
  const std::string loose = Picture("loose.BMP");
  // A named pipe has a fitting extension but is no regular file. Opening it for reading would
  // block as long as nobody writes to it, so it must be passed over.
  const std::string fifo = files_ / "pipe.bmp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  MainWindow& window = Open();
  const wxArrayString dropped = [&] {
    wxArrayString names;
    // One folder is given without a closing slash and one with it, and the loose file stands
    // between them, so that the order of the rows shows how the drop was sorted.
    for (const std::string& path : {files_ / "one", loose, fifo, files_ / "missing.bmp", files_ / "two/"}) {
      names.Add(ToWx(path));
    }
    return names;
  }();
  // The window returns the general drop target type. The cast gives access to OnDropFiles, which
  // is called directly in place of a real drag.
  auto* target = static_cast<wxFileDropTarget*>(window.GetDropTarget());
  ASSERT_TRUE(target);
  target->OnDropFiles(0, 0, dropped);
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  // A folder's files come in the order the file system lists them.
  EXPECT_EQ(std::set<std::string>(rows.begin(), rows.begin() + 2), (std::set<std::string>{one, two}));
  EXPECT_EQ(rows[2], three);
  // The loose file was dropped before the second folder but comes last, as folders go first. It is
  // also missing from the total below: two files from the first folder and one from the second
  // make 3.
  EXPECT_EQ(rows[3], loose);
  // The running total of the folders of one drop.
  EXPECT_EQ(Status(), "Import complete, new files added: 3");
  // The output folder follows the first folder dropped, now with its closing slash.
  EXPECT_EQ(FromWx(window.OutputFolders()->GetValue()), files_ / "one/");

  // The same drop again finds each path already listed, so the rows stay at four and the count is
  // 0.
  target->OnDropFiles(0, 0, dropped);
  EXPECT_EQ(Rows().size(), 4u);
  EXPECT_EQ(Status(), "Import complete, new files added: 0");
}

TEST_F(InputListTest, ExportedListImportsIntoANewJob) {
  const std::vector<std::string> pictures{Picture("a.bmp"), Picture("b c.bmp"), Picture("d.bmp")};
  MainWindow& window = Open();
  Shown shown;
  wxTEST_DIALOG(window.ExportListFile(), AnswerBox(wxID_OK, shown));
  EXPECT_EQ(shown.text, "No input file(s) found. Please, add valid file(s) and try again!");

  files_.Write("lists/empty.txt", "");
  AnswerPathDialogs({pictures, {files_ / "lists/saved"}});
  window.AddFilesFromDialog();
  window.ExportListFile();
  EXPECT_EQ(asked_.back().kind, PathDialogKind::SaveFile);
  EXPECT_EQ(asked_.back().title, "Export Input Files");
  EXPECT_EQ(asked_.back().file, "list.txt");
  EXPECT_EQ(asked_.back().filter, "Text Files|*.txt;*.lst|All Files (*.*)|*.*");
  const std::string list = files_ / "lists/saved.txt";
  EXPECT_EQ(test::ReadFile(list), "\xEF\xBB\xBF" + pictures[0] + "\r\n" + pictures[1] + "\r\n" + pictures[2] + "\r\n");
  EXPECT_EQ(Status(), "Export complete, entries saved: 3");

  // Over a file that holds something the user is asked first.
  AnswerPathDialogs({{list}});
  wxTEST_DIALOG(window.ExportListFile(), AnswerBox(wxID_NO, shown));
  EXPECT_EQ(shown.text, "The file already exist. Do you want to overwrite it?");
  EXPECT_EQ(Status(), "Export complete, entries saved: 3");

  // The same files again add nothing; in a new job they come back in order,
  // and the list's own name, a missing file and a last line without its
  // line end are handled as the console does.
  AnswerPathDialogs({{list}});
  window.ImportListFile();
  EXPECT_EQ(Status(), "Import complete, new files added: 0");
  const std::string mixed = files_.Write("lists/mixed.lst", pictures[2] + "\n" + files_ / "lists/mixed.lst" + "\n" +
                                                                 files_ / "gone.bmp" + "\n" + pictures[0]);
  test::Choose(window, Command::New);
  AnswerPathDialogs({{mixed}});
  window.ImportListFile();
  EXPECT_EQ(asked_.back().title, "Import Input Files From A List");
  EXPECT_EQ(Rows(), (std::vector<std::string>{pictures[2], pictures[0]}));
  EXPECT_EQ(Status(), "Import complete, new files added: 2");
}

TEST_F(InputListTest, StrangeNamesAreListedAndAHugeListFileAddsNothing) {
  // Both names are legal on a Unix file system, which bars only the slash and the zero byte. The
  // second holds a byte that can't occur in UTF-8.
  const std::string newline = Picture("odd/new\nline.bmp");
  const std::string invalid = Picture("odd/bad\xFF.bmp");
  ASSERT_EQ(mkfifo((files_ / "odd/pipe.bmp").c_str(), 0600), 0);
  const std::string huge = files_.Write("huge.txt", "");
  // The cast makes the shift happen in the type that truncate takes. The file has its full length
  // but takes up next to no disk space.
  ASSERT_EQ(truncate(huge.c_str(), off_t{1} << 30), 0);  // 1 GiB, sparse
  MainWindow& window = Open();
  window.ImportFolder(files_ / "odd/", 0);
  std::vector<std::string> rows = Rows();
  // Sorted because a folder is read in no fixed order. "bad" then comes before "new", and the pipe
  // is absent.
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{invalid, newline}));
  for (long row = 0; row < 2; ++row) {
    const wxString shown = window.Files()->GetItemText(row);
    // A row has to stay on one line, and a name that isn't valid UTF-8 must still show some text,
    // since a failed conversion would leave it empty.
    EXPECT_EQ(shown.Find('\n'), wxNOT_FOUND);
    EXPECT_FALSE(shown.empty());
  }

  // A list file cannot hold a name with a line break: the export says so
  // before it writes, and leaves that name out.
  const std::string exported = files_ / "odd.txt";
  AnswerPathDialogs({{exported}});
  Shown shown;
  // In the message the line break is shown as a return arrow, so the name stays on one line there
  // as well.
  wxTEST_DIALOG(window.ExportListFile(), AnswerBox(wxID_OK, shown));
  EXPECT_EQ(shown.text,
            "1 name holds a line break, which a list file cannot hold; it is left out of the export:\n\n" +
                files_ / "odd/new\u21B5line.bmp");
  // The odd byte is written as it is, so the path in the list still matches the name on disk.
  EXPECT_EQ(test::ReadFile(exported), "\xEF\xBB\xBF" + invalid + "\r\n");
  EXPECT_EQ(Status(), "Export complete, entries saved: 1");

  AnswerPathDialogs({{huge}});
  window.ImportListFile();
  // The two rows from the folder remain; the huge list neither adds to them nor clears them.
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(Status(), "Import complete, new files added: 0");
}

// Closing the progress window asks; the worker waits for the answer.
TEST_F(InputListTest, ClosingTheImportWindowAsksWhetherToStop) {
  for (int i = 0; i < 5; ++i) Picture("many/" + std::to_string(i) + ".bmp");
  const struct {
    int answer;
    size_t rows;
    const char* status;
  } cases[] = {{wxID_YES, 0, "Import stopped"}, {wxID_NO, 5, "Import complete, new files added: 5"}};
  MainWindow& window = Open();
  for (const auto& c : cases) {
    test::Choose(window, Command::New);
    session_.progress.pause.Hold();
    test::WhenShown close(
        "Importing",
        [&](wxWindow& progress) {
          if (c.answer == wxID_YES) test::SaveScreenshotAsShown(progress, "import_window");
          progress.Close();
        },
        300);
    Shown shown;
    wxTEST_DIALOG(window.ImportFolder(files_ / "many/", 0), AnswerBox(c.answer, shown));
    EXPECT_EQ(shown.title, "Warning");
    EXPECT_EQ(shown.text, "Do you want to break the import?");
    EXPECT_EQ(Rows().size(), c.rows);
    EXPECT_EQ(Status(), c.status);
    EXPECT_TRUE(window.IsEnabled());
  }
}

TEST_F(InputListTest, CopyDeleteAndSelectAllWorkOnTheListWhileItHasTheFocus) {
  std::vector<std::string> pictures;
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) pictures.push_back(Picture(name));
  MainWindow& window = Open();
  AnswerPathDialogs({pictures});
  window.AddFilesFromDialog();
  FileList& list = *window.Files();
  list.Select(1);
  list.Select(3);

  window.OutputFolders()->SetFocus();
  test::Choose(window, Command::Delete);  // the list has no focus: nothing happens
  EXPECT_EQ(list.Count(), 4u);

  FocusList();
  test::Pump(50);
  test::Choose(window, Command::Copy);
  wxTextDataObject copied;
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTheClipboard->GetData(copied);
  wxTheClipboard->Close();
  EXPECT_EQ(FromWx(copied.GetText()), pictures[1] + "\r\n" + pictures[3]);

  test::Choose(window, Command::Delete);
  EXPECT_EQ(Rows(), (std::vector<std::string>{pictures[0], pictures[2]}));
  EXPECT_FALSE(session_.job.inputs.files.Contains(pictures[1]));
  EXPECT_EQ(session_.job.inputs.files.Size(), 2u);
  EXPECT_EQ(list.SelectedRows(), std::vector<size_t>{1});  // past the end: the last row

  list.Select(1, false);
  test::Choose(window, Command::Delete);  // nothing selected: nothing goes, the first row is selected
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.SelectedRows(), std::vector<size_t>{0});

  test::Choose(window, Command::SelectAll);
  EXPECT_EQ(list.SelectedRows(), (std::vector<size_t>{0, 1}));
}

// Edit > Undo (Ctrl+Z) brings back the rows the last Delete took, in their
// places and selected, once, until the list changes in another way.
TEST_F(InputListTest, ADeleteCanBeUndoneOnceUntilTheListChanges) {
  std::vector<std::string> pictures;
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) pictures.push_back(Picture(name));
  MainWindow& window = Open();
  AnswerPathDialogs({pictures, {Picture("e.bmp")}});
  window.AddFilesFromDialog();
  FileList& list = *window.Files();
  const auto inputs = [this] {
    std::vector<std::string> paths;
    for (const auto& [path, folder] : session_.job.inputs.files) paths.push_back(path);
    return paths;
  };
  const auto undoable = [&] { return window.GetMenuBar()->IsEnabled(WindowId(Command::Undo)); };
  EXPECT_FALSE(undoable());

  FocusList();
  test::Pump(50);
  list.Select(1);
  list.Select(3);
  const std::vector<std::string> before = inputs();
  test::Choose(window, Command::Delete);
  EXPECT_EQ(Rows(), (std::vector<std::string>{pictures[0], pictures[2]}));
  EXPECT_TRUE(undoable());
  test::PressKey(list, 'Z', wxMOD_CONTROL);
  test::Pump(50);
  EXPECT_EQ(Rows(), pictures);
  EXPECT_EQ(inputs(), before);
  EXPECT_EQ(list.SelectedRows(), (std::vector<size_t>{1, 3}));
  EXPECT_FALSE(undoable());
  test::Choose(window, Command::Undo);
  EXPECT_EQ(Rows(), pictures);

  test::Choose(window, Command::Delete);
  window.AddFilesFromDialog();
  EXPECT_FALSE(undoable()) << "the list changed since the Delete";
  test::Choose(window, Command::Undo);
  EXPECT_EQ(Rows().size(), 3u);
}

// Files handed over by a second start join the list as if dropped: a folder
// with its pictures; while a window of the program's own is open above the
// main window they wait for it to close.
TEST_F(InputListTest, FilesHandedFromASecondStartJoinTheListOnceNoWindowIsAbove) {
  const std::string first = Picture("a.bmp");
  Picture("folder/b.bmp");
  MainWindow& window = Open();
  window.OpenHandedFiles({first});
  test::Pump(50);
  EXPECT_EQ(Rows(), std::vector<std::string>{first});

  std::vector<std::string> whileOpen;
  test::WhenShown preferences("Preferences", [&](wxWindow& dialog) {
    window.OpenHandedFiles({files_ / "folder"});
    test::Pump(400);
    whileOpen = Rows();
    dynamic_cast<wxDialog&>(dialog).EndModal(wxID_CANCEL);
  }, 100);
  test::Choose(window, Command::Preferences);
  ASSERT_TRUE(preferences.Happened());
  EXPECT_EQ(whileOpen, std::vector<std::string>{first});
  for (int wait = 0; wait < 50 && Rows().size() < 2; ++wait) test::Pump(20);
  EXPECT_EQ(Rows(), (std::vector<std::string>{first, files_ / "folder/b.bmp"}));
}

}  // namespace
}  // namespace quillmark
