// The peer of bench_editor_start: a bare Qt program that shows one main window of Matchsmith's
// size. With "label" the window shows one line of text, so that the program also sets up the
// fonts, as every window with text must. The bench starts it as it starts Matchsmith, so that it
// ends alike: after its window has painted.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.setWindowTitle(QStringLiteral("bare"));
  w.resize(1200, 760);
  if (argc > 1 && QByteArray(argv[1]) == "label") {
    // Placed by hand: a layout would set the window's minimum size, which the offscreen platform
    // reports on every start.
    auto *label = new QLabel(QStringLiteral("Matchsmith"), &w);
    label->move(8, 8);
    label->adjustSize();
  }
  w.show();
  return app.exec();
}
