/*
 * Maps message names to the numbers that serve both as string table keys and as the codes carried
 * by ZipFormatError and EZipBuilder. An id with no text in the table still reports, through the
 * fallback that names its number.
 */
#ifndef ZIPMSG_H
#define ZIPMSG_H
/* Ids of the component's numbered messages. Included by ZipMsg.rc (the
   texts) and by the code, so plain defines only. */
#define ZM_NoZipSpecified 10102
#define ZM_NoMemory 10103
#define ZM_Copying 10105
#define ZM_ListSeekError 10201
#define ZM_ListUnknownError 10202
#define ZM_WrongCentralStart 10203
#define ZM_GarbageAtEnd 10204
#define ZM_NoExtrPassword 10151
#define ZM_UnzFatalError 10501
#define ZM_UnattendedExtract 10502
#define ZM_TooManyNames 10504
#define ZM_UnzLoaded 10701
#define ZM_UnzNoExec 10702
#define ZM_UnzNoVersion 10703
#define ZM_UnzNotFound 10704
#define ZM_NoInFile 11001
#define ZM_CannotOpen 11002
#define ZM_InvalidDrive 11003
#define ZM_DriveNotDefined 11004
#define ZM_NoMemoryForBox 11006
#define ZM_UserCancel 11007
#define ZM_SeekError 11008
#define ZM_NoOutFile 11009
/* FindEndRecord throws this only when the tail of the file reads short; a tail with no end record
   returns found == false instead. */
#define ZM_EndReadError 11011
#define ZM_LocalReadError 11012
#define ZM_CentralReadError 11013
#define ZM_LocalSigError 11014
#define ZM_CentralSigError 11015
#define ZM_LocalNameError 11016
#define ZM_CentralNameError 11017
#define ZM_LocalExtraError 11018
#define ZM_CentralExtraError 11019
#define ZM_DescriptorError 11020
#define ZM_DataReadError 11021
#define ZM_FileCommentError 11022
#define ZM_ZipCommentError 11023
#define ZM_SpanUnknownError 11024
#define ZM_NoUnattendedSpan 11025
#define ZM_LocalNotFound 11026
#define ZM_NoTempFile 11027
#define ZM_LocalWriteError 11028
#define ZM_CentralWriteError 11029
#define ZM_EndWriteError 11030
#define ZM_SpanMarkerError 11031
#define ZM_InsertLastDisk 11033
#define ZM_InsertVolume 11034
#define ZM_InDrive 11035
#define ZM_NotAZip 11036
#define ZM_FirstDiskOfSet 11037
#define ZM_NthDiskOfSet 11038
#define ZM_EocSkipError 11043
#define ZM_FirstFileOfSet 11045
/* With a 16-bit count, 1 stated and 65,537 walked passes, since the difference is 65,536; 65,538
   walked throws this. A zip64 count must match exactly. */
#define ZM_CountMismatch 11047
#endif
