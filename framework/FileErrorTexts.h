// The texts of the file-exception kinds and of the framework's other own
// messages. Shared by the resource script (the string table of the Windows
// build) and the POSIX backend; UTF-8 here, code page 932 in the program.
#pragma once

#define IDS_FILE_ERROR_BASE 0xF100  // + CFileException's cause
#define IDS_UNNAMED_FILE 0xF120
#define IDS_HELP_FAILED 0xF121

#define TEXT_FILE_GENERIC "%1 へのｱｸｾｽ中に不明なｴﾗｰが発生しました。"
#define TEXT_FILE_NOT_FOUND "%1 が見つかりませんでした。"
#define TEXT_FILE_BAD_PATH "%1 には無効なﾊﾟｽが含まれています。"
#define TEXT_FILE_TOO_MANY_OPEN "開いているﾌｧｲﾙが多すぎるため、%1 を開けませんでした。"
#define TEXT_FILE_ACCESS_DENIED "%1 へのｱｸｾｽは拒否されました。"
#define TEXT_FILE_INVALID_FILE "%1 へ無効なﾌｧｲﾙ ﾊﾝﾄﾞﾙが関連付けられていました。"
#define TEXT_FILE_REMOVE_CURRENT_DIR "現在のﾃﾞｨﾚｸﾄﾘ %1 は削除できませんでした。"
#define TEXT_FILE_DIRECTORY_FULL "%1 を作成できませんでした。そのﾃﾞｨﾚｸﾄﾘはいっぱいです。"
#define TEXT_FILE_BAD_SEEK "%1 のｼｰｸに失敗しました。"
#define TEXT_FILE_HARD_IO "%1 へのｱｸｾｽ中にﾊｰﾄﾞｳｪｱ I/O ｴﾗｰが報告されました。"
#define TEXT_FILE_SHARING_VIOLATION "%1 へのｱｸｾｽ中に共有違反が発生しました。"
#define TEXT_FILE_LOCK_VIOLATION "%1 へのｱｸｾｽ中にﾛｯｸ違反が発生しました。"
#define TEXT_FILE_DISK_FULL "%1 へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。"
#define TEXT_FILE_END_OF_FILE "%1 の末尾以降にｱｸｾｽしようとしました。"
#define TEXT_UNNAMED_FILE "無題のﾌｧｲﾙ"
#define TEXT_HELP_FAILED "ﾍﾙﾌﾟの起動に失敗しました。"
