#pragma once
// The window "Karte": the points of a file on a map. The points are read
// on a thread of their own while the map shows those read so far. The
// status line counts them, and counts those outside ±180°/±90° with a hint
// at the usual causes; "Länge/Breite tauschen" swaps the two for the view
// only, so the user sees which way is right. A click on a point shows its
// fields and properties, read back from the file.
//
// Tiles from a tile server are loaded only once the user has agreed: the
// server learns the user's address and the area viewed. The answer is
// kept, and so is the server's address (a setting). Without them the map
// draws the world outline shipped with the program.

#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/map/map_points.h"
#include "app/map/map_reader.h"
#include "app/map/map_view.h"
#include "app/map/tile_source.h"
#include "run/run_settings.h"

namespace poi::map {

// What a map shows: the inputs as a run would read them, and whether the
// Germany box is drawn.
struct MapSource {
  RunSettings settings;
  bool germanyBox = false;
};

class MapWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MapWindow(QWidget* parent = nullptr);
  // A read still going is cancelled and waited for.
  ~MapWindow() override;

  // Reads the source's points anew and shows them.
  void ShowSource(const MapSource& source);
  // Marks the record of this number (from 1); 0 for none.
  void SetHighlight(std::uint64_t record);
  bool Loading() const { return loader_ != nullptr; }
  const MapPoints* points() const { return points_.get(); }

  // The tile server's address with {z}, {x} and {y}, as kept in the
  // settings.
  static QString TileUrl();
  static QString DefaultTileUrl();
  // Asks whether tiles may be loaded from the server; the default asks in
  // a message box. Tests answer for the user.
  std::function<bool(const QString& server)> askConsent;

  // Handlers.
  void FitClick();            // fitButton "Alles zeigen"
  void SwapClick(bool on);    // swapButton "Länge/Breite tauschen"
  void TilesClick(bool on);   // tilesButton "Kacheln laden": asks before the first tile
  void ShowDetails(const MapPoint& point);

  QPushButton* fitButton;
  QPushButton* swapButton;
  QPushButton* tilesButton;
  QSplitter* splitter;
  MapView* mapView;
  QTableWidget* detailsTable;  // "Feld", "Wert" of the clicked record
  QLabel* statusLabel;         // the points, those outside, the tiles' trouble

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void StartTiles();
  void StopReading();
  void ReadingFinished();
  void DetailsFinished();
  void UpdateStatus();

  MapSource source_;
  std::shared_ptr<MapPoints> points_;
  std::unique_ptr<MapReader> loader_;
  std::unique_ptr<QThread> loaderThread_;
  std::unique_ptr<MapReader> details_;
  std::unique_ptr<QThread> detailsThread_;
  std::unique_ptr<TileSource> tiles_;
  QString error_;
  QTimer refresh_;
  bool consentAsked_ = false;
};

}  // namespace poi::map
