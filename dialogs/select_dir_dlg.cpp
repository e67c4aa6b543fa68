#include "dialogs/select_dir_dlg.h"

#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QScreen>

#include "profile/profile.h"
#include "ui/user_feedback.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kNameRole = Qt::UserRole;  // the entry's raw name, bytes

std::string CurrentDir()
{
    std::vector<char> buffer(256);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string CurrentDirWithSlash()
{
    std::string dir = CurrentDir();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

struct CListing {
    std::vector<std::string> dirs;   // ".." included where it is listed
    std::vector<std::string> files;
    int nError = 0;                  // errno of a folder that could not be read
};

// The listing of the pattern `dir` + "*.*": the folder up to the last "/",
// and in it the names that begin with what follows that "/" ("*.*" matches
// names with and without a dot). Hidden (dot) names are not listed; ".." is,
// for a whole folder other than the root. A folder that cannot be read lists
// nothing.
CListing ListDir(const std::string& dir)
{
    CListing listing;
    const std::size_t slash = dir.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    const std::string prefix = slash == std::string::npos ? dir : dir.substr(slash + 1);
    const std::string openPath = folder.empty() ? std::string(".") : folder;

    std::unique_ptr<DIR, int (*)(DIR*)> pDir(::opendir(openPath.c_str()), &::closedir);
    if (!pDir) {
        listing.nError = errno;
        // A folder that exists but refuses reading keeps the way back out.
        if ((listing.nError == EACCES || listing.nError == EPERM) && prefix.empty() && !folder.empty() &&
            folder != "/")
            listing.dirs.push_back("..");
        return listing;
    }
    while (const dirent* pEntry = ::readdir(pDir.get())) {
        const std::string name = pEntry->d_name;
        if (name == "..") {
            if (prefix.empty() && !SameFile(openPath, folder + ".."))
                listing.dirs.push_back(name);
            continue;
        }
        if (name.empty() || name[0] == '.' || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        struct stat st {};
        if (::stat((folder + name).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            listing.dirs.push_back(name);
        else if (S_ISREG(st.st_mode))
            listing.files.push_back(name);
    }
    return listing;
}

// A sorted list box: entries in the order of their shown text, letter case
// aside.
void FillList(QListWidget* pList, const std::vector<std::string>& names, bool bBracketed)
{
    std::vector<std::pair<QString, QByteArray>> entries;
    entries.reserve(names.size());
    for (const std::string& name : names) {
        QByteArray raw = QByteArray::fromStdString(name);
        QString text = QFile::decodeName(raw);
        if (bBracketed)
            text = QLatin1Char('[') + text + QLatin1Char(']');
        entries.emplace_back(std::move(text), std::move(raw));
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        const int order = a.first.compare(b.first, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.first < b.first;
    });
    for (auto& [text, raw] : entries) {
        auto* pItem = new QListWidgetItem(text, pList);
        pItem->setData(kNameRole, raw);
    }
}

QString ListingErrorText(const std::string& dir, int nError)
{
    const std::size_t slash = dir.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : dir.substr(0, slash + 1);
    QString cause;
    switch (nError) {
    case EACCES:
    case EPERM: cause = QStringLiteral("読み込みが許可されていません"); break;
    case ENOENT: cause = QStringLiteral("見つかりません"); break;
    case ENOTDIR: cause = QStringLiteral("ﾃﾞｨﾚｸﾄﾘではありません"); break;
    default: cause = QString::fromLocal8Bit(std::strerror(nError)); break;
    }
    return QStringLiteral("%1: %2 は一覧できません").arg(cause, DecodePath(folder));
}

}  // namespace

int GetDriveDir(int nDrive, std::string& strBuffer)
{
    (void)nDrive;  // one drive: the root
    strBuffer = CurrentDirWithSlash();
    return 0;
}

std::string GetParentDir(const std::string& path)
{
    // "/" never occurs inside a multi-byte character of a file-system path,
    // so a plain scan finds it.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A status line below the lists says why a list is empty.
CSelectDirDlg::CSelectDirDlg(QWidget* pParent) : CDialogBase(QStringLiteral("ディレクトリ選択"), 235, 138, pParent)
{
    AddButton(IDOK, QStringLiteral("OK"), 180, 5, 50, 14, true);
    AddButton(IDCANCEL, QStringLiteral("ｷｬﾝｾﾙ"), 180, 20, 50, 14);
    AddStatic(-1, QStringLiteral("選択されたﾃﾞｨﾚｸﾄﾘ"), 5, 5, 75, 8);
    m_pDirEdit = AddEdit(119, 10, 15, 160, 13);
    m_pDirEdit->setAccessibleName(QStringLiteral("選択されたﾃﾞｨﾚｸﾄﾘ"));
    AddStatic(-1, QStringLiteral("ﾄﾞﾗｲﾌﾞ"), 5, 35, 25, 8);
    m_pDriveList = AddListBox(120, 10, 45, 48, 80);
    m_pDriveList->setAccessibleName(QStringLiteral("ﾄﾞﾗｲﾌﾞ"));
    m_pDirList = AddListBox(121, 65, 45, 90, 80);
    m_pDirList->setAccessibleName(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ"));
    AddStatic(-1, QStringLiteral("ﾃﾞｨﾚｸﾄﾘ"), 65, 35, 30, 8);
    m_pFileList = AddListBox(122, 160, 45, 70, 80);
    m_pFileList->setAccessibleName(QStringLiteral("ﾌｧｲﾙ一覧(参考)"));
    AddStatic(-1, QStringLiteral("ﾌｧｲﾙ一覧(参考)"), 160, 35, 65, 8);
    m_pStatus = AddStatic(kStatusLineId, QString(), 5, 128, 225, 8);
    m_pStatus->setAccessibleName(QStringLiteral("状態"));

    // Double-clicks only: some styles activate an item on a single click.
    connect(m_pDirList, &QListWidget::itemDoubleClicked, this, &CSelectDirDlg::OnDblclkDirList);
    connect(m_pDriveList, &QListWidget::itemDoubleClicked, this, &CSelectDirDlg::OnDblclkDriveList);
}

void CSelectDirDlg::DoDataExchange(bool bSave)
{
    if (bSave)
        m_strDir = GetPathText(m_pDirEdit);
    else
        SetPathText(m_pDirEdit, m_strDir);
}

bool CSelectDirDlg::OnInitDialog()
{
    CDialogBase::OnInitDialog();

    const QScreen* pScreen = parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (pScreen != nullptr) {
        const QSize screen = pScreen->geometry().size();
        const QSize dialog = frameGeometry().size();
        move((screen.width() - dialog.width()) / 2, (screen.height() - dialog.height()) / 2);
    }

    if (m_strDir.empty())
        m_strDir = CurrentDirWithSlash();
    FillDrives();
    FillDirsAndFiles();
    // A folder that refuses reading lists only its way back: for the start
    // that counts as listing nothing.
    const auto listsNothing = [this] {
        return m_bListingFailed || (m_pDirList->count() == 0 && m_pFileList->count() == 0);
    };
    if (listsNothing()) {
        m_strDir = CurrentDirWithSlash();
        FillDirsAndFiles();
        if (listsNothing()) {
            m_strDir.clear();
            m_pDirList->clear();
            m_pFileList->clear();
        }
    }
    UpdateData(false);
    return true;
}

void CSelectDirDlg::FillDrives()
{
    m_pDriveList->clear();
    auto* pItem = new QListWidgetItem(QStringLiteral("[-/-]"), m_pDriveList);
    pItem->setData(kNameRole, QByteArray("/"));
}

void CSelectDirDlg::FillDirsAndFiles()
{
    m_pDirList->clear();
    m_pFileList->clear();
    const CListing listing = ListDir(m_strDir);
    FillList(m_pDirList, listing.dirs, true);
    FillList(m_pFileList, listing.files, false);
    m_bListingFailed = listing.nError != 0;
    // The cause first; a long path gives way in its middle, whole in the tip.
    const QString status = m_bListingFailed ? ListingErrorText(m_strDir, listing.nError) : QString();
    m_pStatus->setToolTip(status);
    m_pStatus->setText(m_pStatus->fontMetrics().elidedText(status, Qt::ElideMiddle, m_pStatus->width()));
}

void CSelectDirDlg::OnOK()
{
    UpdateData(true);
    // The profile keeps kMaxProfileValue bytes: a longer path would come back
    // cut, naming another folder or none.
    QString refusal;
    if (HasLineBreak(m_pDirEdit->text()))
        refusal = QStringLiteral("選択されたﾃﾞｨﾚｸﾄﾘに改行が含まれています。\n改行を取り除いてから OK を押してください。");
    else if (m_strDir.size() > kMaxProfileValue)
        refusal = QStringLiteral("選択されたﾃﾞｨﾚｸﾄﾘのパスが長すぎます（%1 バイト）。\n設定できるのは %2 バイトまでです。")
                      .arg(m_strDir.size())
                      .arg(kMaxProfileValue);
    if (!refusal.isEmpty()) {
        ShowMessageBox(refusal, EMessageIcon::exclamation);
        m_pDirEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    EndDialog(IDOK);
}

void CSelectDirDlg::OnDblclkDirList(QListWidgetItem* pItem)
{
    if (pItem == nullptr)
        return;
    // The raw name, not the shown text: a name may hold "]" or bytes the
    // file-system encoding does not decode.
    const QByteArray name = pItem->data(kNameRole).toByteArray();
    if (name == "..") {
        if (!m_strDir.empty())
            m_strDir.pop_back();
        m_strDir = GetParentDir(m_strDir);
    } else {
        m_strDir += name.toStdString();
        m_strDir += '/';
    }
    FillDirsAndFiles();
    UpdateData(false);
}

void CSelectDirDlg::OnDblclkDriveList(QListWidgetItem* pItem)
{
    if (pItem == nullptr)
        return;
    const QByteArray text = pItem->text().toUtf8();
    if (text.size() >= 3) {
        const char letter = text[2];
        if (m_strDir.empty() || m_strDir[0] != letter)
            GetDriveDir(letter - 0x40, m_strDir);
    }
    FillDirsAndFiles();
    UpdateData(false);
}
