// Where written bytes go, handed out by the file store as a source is: a
// file by its name, replaced only once every byte was written
// (core/platform/replace_file.h); or a stream the program was started with
// (standard output, a name of core/platform/stream_names.h), written where it
// stands through a handle of the store's own. A stream is never truncated,
// renamed or opened anew by its name: a file behind it opened for appending
// keeps what it held, and a pipe is written as its reader reads.
//
//   std::unique_ptr<Destination> out = OpenDestination(files, name);
//   out->Append(bytes);            // as often as needed
//   if (!out->Commit().ok()) { /* see error() */ }
//
// Every call returns ok() or the first error met, about the destination as
// named (core/platform/file_error.h); after an error the later calls write
// nothing and return it again. Destroying one uncommitted abandons it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/platform/file_error.h"
#include "core/platform/file_store.h"

namespace mirn {

class Destination {
 public:
  virtual ~Destination() = default;

  // Writes `bytes` after those appended before.
  virtual const FileError& Append(std::string_view bytes) = 0;
  // Ends the writing: a file replaces the old one, a stream is let go.
  virtual FileError Commit() = 0;
  // Ends the writing without it: a file leaves the old one as it was, a
  // stream keeps what reached it.
  virtual void Abandon() = 0;

  virtual const FileError& error() const = 0;
  // Written as it stands: what reached it stays, whatever follows.
  virtual bool direct() const = 0;
  // Whether something stood (or may have stood) there when writing began.
  virtual bool replaces_existing() const = 0;
  // A stream the program was started with (see StreamDestination).
  virtual bool stream() const { return false; }
};

// A stream the program was started with, at `descriptor`. Like any
// destination it keeps the first failure and writes nothing after it; the
// writer runs to its end all the same, so that its report is the one any
// destination gets, and the stream's failure is told besides. Nothing is
// synced: a stream is no file of the program's own to keep.
class StreamDestination : public Destination {
 public:
  // `name` is the name given for it, which its errors carry.
  StreamDestination(FileStore& files, int descriptor, const std::string& name);
  ~StreamDestination() override;
  StreamDestination(const StreamDestination&) = delete;
  StreamDestination& operator=(const StreamDestination&) = delete;

  const FileError& Append(std::string_view bytes) override;
  FileError Commit() override;
  void Abandon() override;
  const FileError& error() const override { return error_; }
  bool direct() const override { return true; }
  bool replaces_existing() const override { return true; }
  bool stream() const override { return true; }

 private:
  void Fail(int store_result);
  void Close();

  FileStore& files_;
  std::string name_;
  FileHandle file_ = -1;
  FileError error_;
  bool open_ = false;
  bool done_ = false;
};

// The destination `name` stands for: the stream of a stream's name, else the
// file of that name, replaced as core/platform/replace_file.h does it.
std::unique_ptr<Destination> OpenDestination(FileStore& files, const std::string& name);

// The program's one write loop: all of `bytes` into `file`, an interrupted
// or short write going on with what is left. 0, or the errno that stopped it
// (EIO for a write that took nothing and gave no reason).
int WriteWhole(FileStore& files, FileHandle file, std::string_view bytes);

}  // namespace mirn
