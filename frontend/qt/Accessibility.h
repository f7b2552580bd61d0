// What screen readers find on the bench: the canvas is a list, each item on
// it a list item named by its Greek description (app/Describe.h), in the
// keyboard's focus order, the focused one reported as it moves.
#pragma once

class QWidget;

// Makes the bench canvases accessible; once per program, before they show.
void InstallBenchAccessibility();
// Tells screen readers which item of canvas has the keyboard's focus now.
void ReportBenchFocus(QWidget* canvas);
