#pragma once
// The map's background from a tile server, as its usage policy asks: a
// User-Agent that names the program and its version, a disk cache that
// honours the server's expiry, at most two connections, and only the
// tiles of the view, nearest the centre first. The system's proxy
// settings are used. Tiles arrive while the map goes on drawing what it
// has.

#include <QCache>
#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QString>
#include <deque>
#include <vector>

#include "app/map/tile_math.h"

class QNetworkReply;

namespace poi::map {

class TileSource : public QObject {
  Q_OBJECT

 public:
  // At most this many requests at once, and so at most this many
  // connections.
  static constexpr int kConnections = 2;

  // urlTemplate holds {z}, {x} and {y}; the disk cache lives in cacheDir.
  TileSource(const QString& urlTemplate, const QString& cacheDir, QObject* parent = nullptr);
  ~TileSource() override;

  // The tile if it has arrived, else null.
  const QImage* Tile(const TileKey& key) const;
  // The tiles the view needs now, nearest first. Those not at hand are
  // requested; requests still waiting for tiles no longer wanted are
  // dropped, so nothing beyond the view is fetched.
  void Want(const std::vector<TileKey>& tiles);

  // The User-Agent sent with every request.
  static QByteArray UserAgent();
  // How many tiles could not be had, and why the last one failed.
  int failures() const { return failed_.size(); }
  const QString& lastError() const { return lastError_; }

 Q_SIGNALS:
  void TileArrived();

 private:
  void StartNext();
  void Finished(QNetworkReply* reply, quint64 id);

  QString urlTemplate_;
  QNetworkAccessManager manager_;
  std::deque<quint64> queue_;
  QHash<quint64, QNetworkReply*> inFlight_;
  QCache<quint64, QImage> images_;
  QSet<quint64> failed_;
  QString lastError_;
};

}  // namespace poi::map
