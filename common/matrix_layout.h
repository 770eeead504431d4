#pragma once
// The program-wide view block of the touch-key matrix: the geometry of the designer's preview
// (written by the price-list dialogs and the preview), the matrix shown and the sizes of the root
// bar and of the main matrix (written by the matrix readers of the data access). All zero when the
// program starts; RegInit clears it.

struct MatrixLayoutRec {
    int originX;  // the preview frame in the dialog's client coordinates
    int originY;
    int width;        // W: the frame's client width
    int totalHeight;  // the frame's client height
    int mainHeight;   // the main area, from the top
    int rows;         // of the main matrix, 1-based largest row and column of its keys
    int columns;
    int cellWidth;  // worked out by the preview at every draw and hit test
    int cellHeight;
    int remainderX;
    int remainderY;
    char currentMatrixId[39];  // the matrix shown in the main area
    char firstChildId[39];     // the matrix the first opening key of the root bar names
    int rootShown;             // 1 once the root bar has a key; never set back
    int rootRows;
    int rootColumns;
    int rootCellWidth;
    int rootCellHeight;
};

extern MatrixLayoutRec MatrixLayout;
