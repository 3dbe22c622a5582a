// The workbook writer arrives here.
