#pragma once
// Read-only access to a compiled HTML help file (.chm) through chmlib: the objects it
// holds, and the project settings the compiler stored in its "/#SYSTEM" object
// (contents file, default topic, title).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct chmFile;

namespace velmor::help {

class ChmFile {
 public:
  // Opens `path`. Returns nothing when the file is missing or is not a readable .chm.
  static std::optional<ChmFile> open(const QString& path);

  ChmFile(ChmFile&&) noexcept = default;
  ChmFile& operator=(ChmFile&&) noexcept = default;
  ~ChmFile();

  QString path() const { return path_; }
  // Paths of the ordinary files inside (each starting with "/"), in archive order.
  QStringList files() const;
  // The whole object at `objectPath` ("/page.htm"); nothing when it is not there.
  std::optional<QByteArray> read(const QString& objectPath) const;

  // Project settings; empty when the compiler stored none.
  QString contentsFile() const { return contentsFile_; }
  QString defaultTopic() const { return defaultTopic_; }
  QString title() const { return title_; }

 private:
  struct Closer {
    void operator()(chmFile* h) const;
  };
  ChmFile(QString path, chmFile* handle);
  void readSystemObject();

  QString path_;
  std::unique_ptr<chmFile, Closer> handle_;
  QString contentsFile_;
  QString defaultTopic_;
  QString title_;
};

}  // namespace velmor::help
