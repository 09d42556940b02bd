#pragma once
// Page 2 "写真フォルダ" of the main window: the loaded project's photo folder.
#include <QWidget>

struct AppContext;

class PhotoPage : public QWidget {
    Q_OBJECT
public:
    explicit PhotoPage(AppContext& context, QWidget* parent = nullptr);

    // Lists the loaded project's photo folder (GAIYOU.PHOTO_FLD); empty when none.
    void LoadPhotoList();

private:
    AppContext& m_ctx;
};
