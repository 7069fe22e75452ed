// The peer of bench_editor_start: a bare Qt program that shows one main window of Matchsmith's
// size and ends the first time its event loop is about to wait.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMainWindow>

#include <cstdio>

#include <unistd.h>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.setWindowTitle(QStringLiteral("bare"));
  w.resize(1200, 760);
  w.show();
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &app,
                   [] {
                     std::fflush(stdout);
                     ::_exit(0);
                   },
                   Qt::DirectConnection);
  return app.exec();
}
