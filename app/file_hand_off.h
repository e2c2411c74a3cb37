// `mirn FILE...` while Mirn runs: the second start hands its files to the
// running instance over a local socket of the user's own (beside the
// instance lock, in a private directory) and ends; the running instance
// converts them one after the other.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <string>
#include <vector>

namespace mirn {

// The socket beside the lock file `lock_path`; empty for no lock.
QString HandOffSocketName(const QString& lock_path);

// The running instance's end: listens on `name` (a stale socket there is
// replaced; only this user may connect) and tells every list of files that
// arrives.
class FileHandOffServer : public QObject {
  Q_OBJECT

 public:
  FileHandOffServer(const QString& name, QObject* parent = nullptr);
  bool listening() const { return server_.isListening(); }

 signals:
  // File names as the file system spells them.
  void filesReceived(const std::vector<std::string>& files);

 private:
  void takeConnection();

  QLocalServer server_;
};

// The second start's end: hands `files` to the instance listening on `name`
// and waits until it took them (at most `timeout_ms`, also to connect while
// the instance is still starting). False when nobody took them.
bool HandOffFiles(const QString& name, const std::vector<std::string>& files,
                  int timeout_ms = 3000);

}  // namespace mirn
