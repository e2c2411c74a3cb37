// The program's own file chooser: a file name box, the file list filtered by
// the pattern of the selected file type, the directory list (the path from
// the root down to the current directory, then its subdirectories), the drive
// list (a single root here), the file type list and OK, cancel and help.
//
// The lists follow one another: entering a directory shows its files, names
// it above the list, makes it the process's current directory and puts the
// pattern into the name box; choosing a type puts its pattern into the name
// box and filters the list by it. A name picked from the list is bare, to be
// read relative to that current directory. A directory that cannot be read
// is reported and the lists stay on the directory shown before.
//
// OK (after the name check) only hides the dialog, so its next showing starts
// where this one ended; cancel, Esc and the window's close command set
// FileDlgCancelled and unload it.
#pragma once

#include <QDialog>
#include <QPointer>
#include <optional>
#include <string>

#include "core/desktop.h"
#include "core/directory_listing.h"
#include "core/file_chooser.h"
#include "core/shared_data.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace mirn {

class FileDlg : public QDialog {
  Q_OBJECT

 public:
  // Loading: centred on the screen, FileDlgCancelled = 0, the lists on the
  // process's current directory.
  FileDlg(SharedData& data, Desktop& desktop, QWidget* parent = nullptr);

  // The launcher's side (see FileChooser).
  void ClearFileTypes();
  void AddFileType(const QString& text);
  void SelectFileType(int index);
  void SetFileName(const QString& name);
  QString FileName() const;
  // The name box in the file system's bytes. A name the program put there (a
  // listed name, the previous source, the proposed destination) keeps its
  // bytes while the box shows it unchanged; anything typed is UTF-8.
  void SetFileNameBytes(const std::string& name);
  std::string FileNameBytes() const;

  // True once cancel or the close command ran: the dialog is to be unloaded.
  bool Cancelled() const { return cancelled_; }

 public slots:
  void reject() override;  // the cancel action

 private:
  void createControls();
  void ApplyFileType(int index);
  // The directory change rule; false (after telling the user) when `path`
  // cannot be read or entered, the lists then stay as they were.
  bool EnterDirectory(const std::string& path);
  // Reads the shown directory again, for a new pattern.
  void ReloadFiles();
  // Shows directory_ and listing_ in the directory list, its label and the
  // file list (filtered by pattern_).
  void ShowListing();
  void OpenDirectoryEntry(QTreeWidgetItem* item);
  void PickFile(int row);
  void ShowGivenName(const std::string& bytes);
  bool ShowsGivenName() const;
  void OkAction();
  void UpdateOkButton();

  SharedData& data_;
  Desktop& desktop_;
  std::string directory_;          // shown by the lists, the file system's bytes
  std::string pattern_ = "*.txt";  // of the file list
  DirectoryListing listing_;  // of directory_, as last read
  bool cancelled_ = false;
  // The last name the program put into the name box, with the text shown.
  struct GivenName {
    std::string bytes;
    QString shown;
  };
  std::optional<GivenName> given_name_;

  QLabel* lblCurrentDir_;
  QLineEdit* txtFileName_;
  QListWidget* filFiles_;
  QTreeWidget* dirDirs_;
  QComboBox* drvDrives_;
  QComboBox* combFiletype_;
  QPushButton* cmdOk_;
  QPushButton* cmdCancel_;
  QPushButton* cmdHelp_;
};

// The file chooser of the launchers: the one FileDlg, loaded on first use,
// kept while OK only hides it, unloaded after cancel.
class FileDlgChooser : public FileChooser {
 public:
  FileDlgChooser(SharedData& data, Desktop& desktop, QWidget* parent = nullptr);
  ~FileDlgChooser() override;
  FileDlgChooser(const FileDlgChooser&) = delete;
  FileDlgChooser& operator=(const FileDlgChooser&) = delete;

  void SetCaption(const std::string& caption) override;
  void ClearFileTypes() override;
  void AddFileType(const std::string& text) override;
  void SelectFileType(std::size_t index) override;
  void SetFileName(const std::string& name) override;
  std::string FileName() const override;
  WindowRect Bounds() const override;
  void MoveTo(int left, int top) override;
  void ShowModal() override;

  // The dialog while it is loaded, else null.
  FileDlg* Loaded() const { return dialog_; }

 private:
  FileDlg& Dialog() const;

  SharedData& data_;
  Desktop& desktop_;
  QPointer<QWidget> parent_;
  mutable QPointer<FileDlg> dialog_;
};

}  // namespace mirn
