/*
 * Fetches tiles over HTTP through a network manager with a disk cache, keeps decoded tiles in a
 * memory cache, and records failed ones so they are not requested again. Want rebuilds the queue,
 * StartNext sends from its front while fewer than kConnections replies are open, and Finished
 * stores the image or the failure, emits TileArrived on success and sends the next request. A tile
 * travels as one 64-bit id through the queue, the open replies, the cache and the failures.
 */
#include "app/map/tile_source.h"

#include <QNetworkDiskCache>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

#include "poi/version.h"

namespace poi::map {
namespace {

// Decoded tiles kept in memory: a few screens' worth (256 KB each).
constexpr int kMemoryTiles = 384;
constexpr qint64 kDiskCacheBytes = qint64{200} << 20;

// Zoom goes in the top six bits, x from bit 29, y in the low 29 bits, and KeyOf undoes it; indices
// below 2^19 at kMaxZoom never overlap.
quint64 Id(const TileKey& key) {
  return (quint64(key.zoom) << 58) | (quint64(key.x) << 29) | quint64(key.y);
}

TileKey KeyOf(quint64 id) {
  return {int(id >> 58), int((id >> 29) & ((quint64{1} << 29) - 1)), int(id & ((quint64{1} << 29) - 1))};
}

}  // namespace

TileSource::TileSource(const QString& urlTemplate, const QString& cacheDir, QObject* parent)
    : QObject(parent), urlTemplate_(urlTemplate), images_(kMemoryTiles) {
  QNetworkProxyFactory::setUseSystemConfiguration(true);
  auto* cache = new QNetworkDiskCache(&manager_);
  cache->setCacheDirectory(cacheDir);
  cache->setMaximumCacheSize(kDiskCacheBytes);
  manager_.setCache(cache);
}

TileSource::~TileSource() {
  // Disconnected first, because abort emits finished, which would call Finished on an object being
  // destroyed.
  for (QNetworkReply* reply : std::as_const(inFlight_)) {
    reply->disconnect(this);
    reply->abort();
  }
}

QByteArray TileSource::UserAgent() { return QByteArrayLiteral("poi-converter/" POI_VERSION " (POI-Konverter)"); }

const QImage* TileSource::Tile(const TileKey& key) const { return images_.object(Id(key)); }

void TileSource::Want(const std::vector<TileKey>& tiles) {
  // Only waiting requests are dropped, while those in flight finish; a failed tile is never
  // requested again.
  queue_.clear();
  for (const TileKey& key : tiles) {
    const quint64 id = Id(key);
    if (images_.contains(id) || failed_.contains(id) || inFlight_.contains(id)) continue;
    queue_.push_back(id);
  }
  StartNext();
}

void TileSource::StartNext() {
  while (inFlight_.size() < kConnections && !queue_.empty()) {
    const quint64 id = queue_.front();
    queue_.pop_front();
    const std::string url = TileUrl(urlTemplate_.toStdString(), KeyOf(id));
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
    // The cache answers while its copy is fresh and asks the server again
    // once the copy has expired.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    QNetworkReply* reply = manager_.get(request);
    inFlight_.insert(id, reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, id] { Finished(reply, id); });
  }
}

void TileSource::Finished(QNetworkReply* reply, quint64 id) {
  // deleteLater rather than delete, because the reply is still emitting finished.
  reply->deleteLater();
  inFlight_.remove(id);
  QImage image;
  if (reply->error() != QNetworkReply::NoError) {
    lastError_ = reply->errorString();
  } else if (!image.loadFromData(reply->readAll())) {
    lastError_ = QStringLiteral("keine lesbare Kachel");
  }
  // A network error and undecodable bytes both leave the image null.
  if (image.isNull()) {
    failed_.insert(id);
  } else {
    images_.insert(id, new QImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
    Q_EMIT TileArrived();
  }
  StartNext();
}

}  // namespace poi::map
