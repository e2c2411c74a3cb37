/*
 * Carries file names from a second start to the running instance over a local socket beside the
 * lock file. The sender blocks: it connects, writes one QDataStream list of byte strings and waits
 * for a one-byte answer. The receiver is driven by signals: it reads the list, answers, then emits
 * the names. Both ends must keep the same stream format and answer byte.
 */
#include "app/file_hand_off.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <memory>

namespace mirn {
namespace {

// What the running instance answers once it holds the files.
constexpr char kTaken = 'k';

}  // namespace

QString HandOffSocketName(const QString& lock_path) {
  if (lock_path.isEmpty()) return {};
  // A lock at /run/x/mirn.lock gives /run/x/mirn.socket.
  return QFileInfo(lock_path).absolutePath() + "/mirn.socket";
}

FileHandOffServer::FileHandOffServer(const QString& name, QObject* parent) : QObject(parent) {
  if (name.isEmpty()) return;
  // The instance lock is held: a socket left there is a crashed instance's.
  QLocalServer::removeServer(name);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  server_.listen(name);
  connect(&server_, &QLocalServer::newConnection, this, &FileHandOffServer::takeConnection);
}

void FileHandOffServer::takeConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Shared with the lambda, so the stream outlives this loop and serves each readyRead of its
    // socket.
    auto stream = std::make_shared<QDataStream>(socket);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, stream] {
      // An incomplete list is rolled back, so the next readyRead reads it again from its start.
      stream->startTransaction();
      QList<QByteArray> names;
      *stream >> names;
      if (!stream->commitTransaction()) return;  // the rest is still on its way
      // Answered before the signal, so the sender does not wait for what the receivers do.
      socket->write(&kTaken, 1);
      socket->flush();
      std::vector<std::string> files;
      for (const QByteArray& name : names) files.emplace_back(name.constData(), name.size());
      socket->disconnectFromServer();
      emit filesReceived(files);
    });
  }
}

bool HandOffFiles(const QString& name, const std::vector<std::string>& files, int timeout_ms) {
  if (name.isEmpty()) return false;
  // One deadline covers all waits: of 3000 ms, a connection made after 2000 leaves 1000 for the
  // rest.
  const QDeadlineTimer deadline(timeout_ms);
  QLocalSocket socket;
  for (;;) {
    socket.connectToServer(name);
    if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) break;
    if (deadline.hasExpired()) return false;
    QThread::msleep(50);  // the instance holds the lock but does not listen yet
  }
  QList<QByteArray> names;
  for (const std::string& file : files) names << QByteArray(file.data(), file.size());
  QDataStream stream(&socket);
  stream << names;
  if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
  // The answer may already be buffered, and waitForReadyRead waits for new data only.
  while (socket.bytesAvailable() < 1) {
    if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) return false;
  }
  char answer = 0;
  return socket.read(&answer, 1) == 1 && answer == kTaken;
}

}  // namespace mirn
