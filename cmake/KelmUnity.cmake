# KELM_UNITY: the run command's release tree compiles each library's files in batches, so that the
# headers they share are parsed once per batch (about a third of the cold build's processor time).
# The sanitizer trees compile every file on its own.
if(KELM_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  # KELM_UNITY_BATCH_SIZE=0 puts each library's files into one batch: every name two of its files
  # share then meets in one compile, whatever batches the files fall into later.
  set(KELM_UNITY_BATCH_SIZE 8 CACHE STRING "Files per batch of the batched build (0: a library's files in one batch)")
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${KELM_UNITY_BATCH_SIZE})
  # A class of one file with a member from that file's unnamed namespace is sound on its own but
  # warned of once the file is included into a batch; the file-by-file trees still warn of it.
  add_compile_options(-Wno-subobject-linkage)
endif()

# The files that do not mix with others of their library (a name of their own that another file
# also has, or headers that clash); called once every library exists.
function(kelm_unity_exclusions)
  if(NOT KELM_UNITY)
    return()
  endif()
  set(files
    ${CMAKE_SOURCE_DIR}/src/NetworkLayer/unit_Messaging.cpp
    ${CMAKE_SOURCE_DIR}/src/admin/AddSymbol.cpp
    ${CMAKE_SOURCE_DIR}/src/admin/ClientHedgeForm.cpp
    ${CMAKE_SOURCE_DIR}/src/admin/DataProcessingMessage.cpp
    ${CMAKE_SOURCE_DIR}/src/admin/DeleteAccountMessage.cpp
    ${CMAKE_SOURCE_DIR}/src/admin/ModifyOptionDeal.cpp
    ${CMAKE_SOURCE_DIR}/src/admin/SymbolGroupOperations.cpp
    ${CMAKE_SOURCE_DIR}/src/admin/UpdateArchive.cpp
    ${CMAKE_SOURCE_DIR}/src/admin/UpdateSymbolsList.cpp
    ${CMAKE_SOURCE_DIR}/src/components/KELMMemoMessage/MemoMessageForm.cpp
    ${CMAKE_SOURCE_DIR}/src/connections/login/CommonSettingsForm.cpp
    ${CMAKE_SOURCE_DIR}/src/connections/login/LoginImages.cpp
    ${CMAKE_SOURCE_DIR}/src/connections/login/ProxyForm.cpp
    ${CMAKE_SOURCE_DIR}/src/connections/windows/SystemMessage.cpp
    ${CMAKE_SOURCE_DIR}/src/grids/CoverageGridFill.cpp
    ${CMAKE_SOURCE_DIR}/src/grids/PositionGridFill.cpp
    ${CMAKE_SOURCE_DIR}/src/grids/ReportGridFill.cpp
    ${CMAKE_SOURCE_DIR}/src/main/pages/CoveragePage_Fill.cpp
    ${CMAKE_SOURCE_DIR}/src/main/pages/RiskDeskPage.cpp
    ${CMAKE_SOURCE_DIR}/src/main/pages/SymbolsPage.cpp
    ${CMAKE_SOURCE_DIR}/src/services/QBXConnection.cpp
    ${CMAKE_SOURCE_DIR}/src/trading/rules/NewOrderChecks.cpp
    ${CMAKE_SOURCE_DIR}/src/trading/windowparts/StopControls.cpp
    ${CMAKE_SOURCE_DIR}/src/trading/windows/ChangePosition.cpp
    ${CMAKE_SOURCE_DIR}/src/trading/windowparts/ChangeStops.cpp
    ${CMAKE_SOURCE_DIR}/src/trading/windows/DeleteOrderMessage.cpp
    ${CMAKE_SOURCE_DIR}/src/trading/windows/NewOrder.cpp
    ${CMAKE_SOURCE_DIR}/src/trading/windows/NewOrderSending.cpp
    ${CMAKE_SOURCE_DIR}/src/trading/windows/NewPendingOrder.cpp
    ${CMAKE_SOURCE_DIR}/src/trading/windows/NewPendingOrderSending.cpp
    ${CMAKE_SOURCE_DIR}/src/trading/windows/RecoverPositions.cpp
    ${CMAKE_SOURCE_DIR}/src/trading/windows/clBuyOption.cpp
    ${CMAKE_SOURCE_DIR}/testpeer/lib/DemoPeer.cpp
    ${CMAKE_SOURCE_DIR}/testpeer/lib/DemoPeer_Held.cpp
    ${CMAKE_SOURCE_DIR}/testpeer/lib/DemoPeer_Link.cpp
    ${CMAKE_SOURCE_DIR}/testpeer/lib/DemoPeer_Reports.cpp
  )
  set_source_files_properties(${files} DIRECTORY ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src/services
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
