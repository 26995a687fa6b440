// Makes the view's command targets and registers each with the view
// (CVectrineView::AddCommandTarget); the view never deletes them, so they
// belong to the view's frame of life: they are deleted with the view.
#pragma once

class CVectrineView;

void CreateCommandTargets(CVectrineView& view);
