// What a CRecordFile keeps on Windows beside its handle and size: nothing,
// as each record is written when it is appended.
#pragma once

struct CRecordFilePlatformState {};
