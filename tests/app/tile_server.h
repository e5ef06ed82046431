#pragma once
// A tile server on loopback for the map's tests: plain HTTP/1.0, one
// request per connection, answering every GET with the same PNG after a
// short delay, so that requests sent together are open together. It notes
// each request's path and User-Agent and the most connections open at
// once. A path that starts with /stale/ is sent as long expired, every
// other as fresh for an hour.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QColor>
#include <QTcpServer>

namespace poi::test {

class TileServer : public QObject {
 public:
  TileServer();

  // The address with {z}, {x} and {y} under a folder of the server.
  QString UrlTemplate(const QString& folder = QStringLiteral("tiles")) const;
  // The PNG served: one colour, 256 by 256.
  static QColor TileColour() { return QColor(40, 160, 60); }

  const QList<QByteArray>& paths() const { return paths_; }
  int requestsFor(const QByteArray& path) const { return int(paths_.count(path)); }
  const QList<QByteArray>& userAgents() const { return userAgents_; }
  int mostOpenAtOnce() const { return mostOpen_; }

 private:
  void Accept();

  QTcpServer server_;
  QByteArray png_;
  QList<QByteArray> paths_;
  QList<QByteArray> userAgents_;
  int open_ = 0;
  int mostOpen_ = 0;
};

}  // namespace poi::test
