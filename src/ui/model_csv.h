#pragma once

#include "csv_table.h"

#include <Qt>

#include <filesystem>

class QAbstractItemModel;

// Any table a window shows, written as the program's CSV (see csv_table.h):
// the horizontal header's texts as the header line, then every top-level
// row, each cell's text of the role given. A model whose display text is
// cut for the screen (a log's long field) gives the whole text in another
// role, and names it here.
void writeModelCsv(const QAbstractItemModel& model, const kl::CsvTable::Sink& sink, int role = Qt::DisplayRole);

// The same table saved as a file through the careful save, whole or
// nothing. Throws kl::FileError with the message the user reads.
void saveModelCsv(const QAbstractItemModel& model, const std::filesystem::path& path, int role = Qt::DisplayRole);
