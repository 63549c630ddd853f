// The printed page of the plot ("Imprimer", and the PDF export): a rounded frame half an inch
// inside the paper, the title line (file, line count, period) over its top edge, the legend's
// names under the plot, the footer, and the plot in print form (black ink on white paper
// whatever the screen's background) whose pixel columns are read from the data file.
// The plot is drawn in units of a screen pixel (1/96 inch) scaled to the printer, so curves,
// pens and labels keep their screen look at any resolution and the plot spans the page's width.
// Drawn on any QPrinter, whose output may be a PDF file; landscape is the default page.
#pragma once

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <string>

#include "datafile.h"
#include "plotmodel.h"

namespace vorn::viewer {

constexpr const char* kMakerWebAddress = "https://www.vornlog.example/";

struct PrintRequest {
    const DataFileState* data = nullptr;
    const ColumnList* columns = nullptr;
    PlotOptions options;
    ViewState view;
    std::string bareName;
    // The page of a PDF export; a print uses the printer's own.
    QPageLayout page{QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()};
};

// The title: "log.adc: 1000 lines from 05Mar2008 14:00:00 to 05Mar2008 14:16:40", or
// "0 data lines" (in the current language).
std::string printTitle(const PrintRequest& r);

// Paints the page into (0, 0, page) of a device of X x Y dots per inch. False with `error` set
// when the data file cannot be read (the page is then drawn without curves).
bool paintPage(QPainter& p, QSize page, int X, int Y, const PrintRequest& r, std::string& error);

// The page as an image of `dpi` dots per inch (the PNG export); a read error is in `error`.
QImage pageImage(const PrintRequest& r, int dpi, std::string& error);

// Prints one page. The page is printed also when the data file cannot be read (without curves);
// false then, with `error` set.
bool printPage(QPrinter& printer, const PrintRequest& r, std::string& error);

}  // namespace vorn::viewer
