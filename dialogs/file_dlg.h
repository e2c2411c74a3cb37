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
// where this one ended; cancel, Esc and the window's close command unload it.
// How it closed is the result of FileDlgChooser::ShowModal.
#pragma once

#include <QDialog>
#include <QPointer>
#include <optional>
#include <string>

#include "core/platform/desktop.h"
#include "core/choose/directory_listing.h"
#include "core/choose/file_chooser.h"
#include "core/platform/file_store.h"
#include "core/convert/shared_data.h"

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
  // Loading: centred on the screen, the lists on the process's current
  // directory, read through `files`.
  FileDlg(SharedData& data, Desktop& desktop, QWidget* parent = nullptr,
          FileStore& files = SystemFileStore());

  // The launcher's side (see FileChooser). The mode chooses the patterns of
  // the type entries; the source's own controls follow modeChanged.
  void setMode(ChooserMode mode);
  ChooserMode mode() const { return mode_; }
  void clearFileTypes();
  void addFileType(const QString& text);
  void selectFileType(int index);
  int selectedFileType() const;
  void setFileName(const QString& name);
  QString fileName() const;
  // The name box in the file system's bytes. A name the program put there (a
  // listed name, the previous source, the proposed destination) keeps its
  // bytes while the box shows it unchanged; anything typed is UTF-8.
  void setFileNameBytes(const std::string& name);
  std::string fileNameBytes() const;

 signals:
  void modeChanged(ChooserMode mode);

 private:
  void createControls();
  void applyFileType(int index);
  // The directory change rule; false (after telling the user) when `path`
  // cannot be read or entered, the lists then stay as they were.
  bool enterDirectory(const std::string& path);
  // Reads the shown directory again, for a new pattern.
  void reloadFiles();
  // Shows directory_ and listing_ in the directory list, its label and the
  // file list (filtered by pattern_).
  void showListing();
  void openDirectoryEntry(QTreeWidgetItem* item);
  void pickFile(int row);
  void showGivenName(const std::string& bytes);
  bool showsGivenName() const;
  void okAction();
  void updateOkButton();

  SharedData& data_;
  Desktop& desktop_;
  FileStore& files_;
  ChooserMode mode_ = ChooserMode::kDest;
  std::string directory_;          // shown by the lists, the file system's bytes
  std::string pattern_ = "*.txt";  // of the file list
  DirectoryListing listing_;  // of directory_, as last read
  // The last name the program put into the name box, with the text shown.
  struct GivenName {
    std::string bytes;
    QString shown;
  };
  std::optional<GivenName> given_name_;

  // The controls, under the names the window's design gives them.
  QLabel* lbl_current_dir_;    // lblCurrentDir: the path of the directory shown
  QLineEdit* txt_file_name_;   // txtFileName: the file name box, the result on OK
  QListWidget* fil_files_;     // filFiles: the files of the directory that match the pattern
  QTreeWidget* dir_dirs_;      // dirDirs: the path from the root, then the subdirectories
  QComboBox* drv_drives_;      // drvDrives: the drive list (a single root here)
  QComboBox* comb_filetype_;   // combFiletype: the file types; the index chooses the pattern
  QPushButton* cmd_ok_;        // cmdOk: OK, the default button
  QPushButton* cmd_cancel_;    // cmdCancel: cancel (Esc)
  QPushButton* cmd_help_;      // cmdHelp: the help file's contents
};

// The file chooser of the launchers: the one FileDlg, loaded on first use,
// kept while OK only hides it, unloaded after cancel.
class FileDlgChooser : public FileChooser {
 public:
  FileDlgChooser(SharedData& data, Desktop& desktop, QWidget* parent = nullptr,
                 FileStore& files = SystemFileStore());
  ~FileDlgChooser() override;
  FileDlgChooser(const FileDlgChooser&) = delete;
  FileDlgChooser& operator=(const FileDlgChooser&) = delete;

  void SetCaption(const std::string& caption, ChooserMode mode) override;
  void ClearFileTypes() override;
  void AddFileType(const std::string& text) override;
  void SelectFileType(std::size_t index) override;
  std::size_t SelectedFileType() const override;
  void SetFileName(const std::string& name) override;
  std::string FileName() const override;
  WindowRect Bounds() const override;
  void MoveTo(int left, int top) override;
  bool ShowModal() override;

 private:
  FileDlg& dialog() const;

  SharedData& data_;
  Desktop& desktop_;
  FileStore& files_;
  QPointer<QWidget> parent_;
  mutable QPointer<FileDlg> dialog_;
};

}  // namespace mirn
