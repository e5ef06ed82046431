/*
 * Serves one PNG, encoded once, to every request on loopback and records what the requests
 * carried. The constructor encodes the tile and listens on a port the system picks, which
 * UrlTemplate reads back. Accept gives each connection its own request buffer, reads the request
 * line and headers once the blank line has arrived, and answers after kAnswerDelayMs through a
 * timer tied to the socket.
 */
#include "tile_server.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace poi::test {
namespace {

constexpr int kAnswerDelayMs = 40;

}  // namespace

TileServer::TileServer() {
  QImage tile(256, 256, QImage::Format_RGB32);
  tile.fill(TileColour());
  QBuffer buffer(&png_);
  buffer.open(QIODevice::WriteOnly);
  tile.save(&buffer, "PNG");
  connect(&server_, &QTcpServer::newConnection, this, &TileServer::Accept);
  // No port is given, so the system picks a free one.
  server_.listen(QHostAddress::LocalHost);
}

QString TileServer::UrlTemplate(const QString& folder) const {
  return QStringLiteral("http://127.0.0.1:%1/%2/{z}/{x}/{y}.png").arg(server_.serverPort()).arg(folder);
}

void TileServer::Accept() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    // open_ counts connections from accept to disconnect; mostOpen_ keeps its peak.
    mostOpen_ = std::max(mostOpen_, ++open_);
    // One buffer per connection, freed in the disconnected handler together with the socket.
    auto* request = new QByteArray;
    connect(socket, &QTcpSocket::disconnected, socket, [this, socket, request] {
      --open_;
      delete request;
      socket->deleteLater();
    });
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
      request->append(socket->readAll());
      // A request may come in several reads; nothing is answered before the blank line that ends
      // its header.
      if (!request->contains("\r\n\r\n")) return;
      const QList<QByteArray> lines = request->split('\n');
      // The path is the request line's second word: "GET /tiles/3/4/2.png HTTP/1.1" gives
      // /tiles/3/4/2.png.
      const QByteArray path = lines.value(0).split(' ').value(1);
      paths_ << path;
      for (const QByteArray& line : lines) {
        // Header names are matched in any case; mid(11) skips the eleven characters of
        // "user-agent:".
        if (line.toLower().startsWith("user-agent:")) userAgents_ << line.mid(11).trimmed();
      }
      request->clear();
      const QByteArray freshness = path.startsWith("/stale/") ? "Expires: Mon, 01 Jan 2001 00:00:00 GMT\r\n"
                                                              : "Cache-Control: max-age=3600\r\n";
      const QByteArray answer = "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                QByteArray::number(png_.size()) + "\r\n" + freshness +
                                "Connection: close\r\n\r\n" + png_;
      // The socket is the timer's context, so the answer is dropped if the socket is gone first;
      // disconnecting after the write ends the one-request connection.
      QTimer::singleShot(kAnswerDelayMs, socket, [socket, answer] {
        socket->write(answer);
        socket->disconnectFromHost();
      });
    });
  }
}

}  // namespace poi::test
