<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>ComparisonView</name>
    <message>
        <source>1 分钟</source>
        <translation>1 minute</translation>
    </message>
    <message>
        <source>1 小时</source>
        <translation>1 hour</translation>
    </message>
    <message>
        <source>24 小时</source>
        <translation>24 hours</translation>
    </message>
    <message>
        <source>与参比仪器对比</source>
        <translation>Comparison with the reference instrument</translation>
    </message>
    <message>
        <source>判定所用的平均</source>
        <translation>Averaging judged</translation>
    </message>
    <message>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>平均</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>配对数</source>
        <translation>Pairs</translation>
    </message>
    <message>
        <source>斜率</source>
        <translation>Slope</translation>
    </message>
    <message>
        <source>截距</source>
        <translation>Intercept</translation>
    </message>
    <message>
        <source>偏差</source>
        <translation>Bias</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Hint</translation>
    </message>
    <message>
        <source>无法对比：%1</source>
        <translation>No comparison: %1</translation>
    </message>
    <message>
        <source>%1：%2 个模块对比参比 %3；%4 平均判定：%5</source>
        <translation>%1: %2 modules against the reference %3; judged on %4 means: %5</translation>
    </message>
    <message>
        <source>全部达标</source>
        <translation>every target met</translation>
    </message>
    <message>
        <source>有指标未达标或无法计算（—）</source>
        <translation>a target missed or not computable (—)</translation>
    </message>
    <message>
        <source> 达标</source>
        <translation> met</translation>
    </message>
    <message>
        <source> 未达标</source>
        <translation> missed</translation>
    </message>
    <message>
        <source>（判定）</source>
        <translation> (deciding)</translation>
    </message>
    <message>
        <source>模块间</source>
        <translation>Between modules</translation>
    </message>
    <message>
        <source>%1（%2 平均，%3 对）</source>
        <translation>%1 (%2 means, %3 pairs)</translation>
    </message>
    <message>
        <source>平均值</source>
        <translation>Means</translation>
    </message>
    <message>
        <source>拟合 y = %1x %2 %3</source>
        <translation>Fit y = %1x %2 %3</translation>
    </message>
    <message>
        <source>参比 %1 (ug/m³)</source>
        <translation>Reference %1 (ug/m³)</translation>
    </message>
    <message>
        <source>模块 (ug/m³)</source>
        <translation>Module (ug/m³)</translation>
    </message>
    <message>
        <source>参比文件 %1：%2</source>
        <translation>reference file %1: %2</translation>
    </message>
</context>
<context>
    <name>ComparisonWords</name>
    <message>
        <source>不到一分钟</source>
        <translation>under a minute</translation>
    </message>
    <message>
        <source>%1 分钟</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 小时 %2 分钟</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>%1 小时</source>
        <translation>%1 h</translation>
    </message>
    <message>
        <source>%1 个配对均值，需要 %2 个</source>
        <translation>paired means: %1 of the %2 needed</translation>
    </message>
    <message>
        <source>（计入的 %1 均值：模块 %2 个，参比 %3 个）</source>
        <translation> (%1 means counted: %2 of the module, %3 of the reference)</translation>
    </message>
    <message>
        <source>参比均值不大于 0：无 NRMSE</source>
        <translation>the reference&apos;s mean is not above 0: no NRMSE</translation>
    </message>
    <message>
        <source>参比均值没有变化：无斜率、截距和 R²</source>
        <translation>the reference&apos;s means do not vary: no slope, intercept or R²</translation>
    </message>
    <message>
        <source>模块均值没有变化：无 R²</source>
        <translation>the module&apos;s means do not vary: no R²</translation>
    </message>
    <message>
        <source>模块没有读数</source>
        <translation>the module has no readings</translation>
    </message>
    <message>
        <source>模块与参比的读数在时间上不重叠（时区有误？）</source>
        <translation>the module&apos;s readings and the reference&apos;s do not overlap in time (a wrong time zone?)</translation>
    </message>
    <message>
        <source>模块与参比只重叠 %1，不到 %2 的 75 %</source>
        <translation>the module and the reference overlap for only %1, less than 75 % of %2</translation>
    </message>
    <message>
        <source>只有一个模块：无模块间精密度</source>
        <translation>one module only: no precision between modules</translation>
    </message>
    <message>
        <source>每个模块都有均值的区间 %1 个，需要 %2 个</source>
        <translation>intervals in which every module has a mean: %1 of the %2 needed</translation>
    </message>
    <message>
        <source>模块均值不大于 0：无 CV</source>
        <translation>the modules&apos; mean is not above 0: no CV</translation>
    </message>
    <message>
        <source>%1 没有目标值：没有公开的默认值（可用 vt28c71 compare --targets 文件 给出）</source>
        <translation>no targets for %1: there is no public default (vt28c71 compare --targets FILE gives them)</translation>
    </message>
    <message>
        <source>模块读数约为参比的 %1 倍：参比很可能是 mg/m³，而不是 ug/m³（可用 vt28c71 compare --unit mg 对比）</source>
        <translation>the modules read about %1 × the reference: the reference is likely in mg/m³, not ug/m³ (vt28c71 compare --unit mg compares it so)</translation>
    </message>
    <message>
        <source>参比读数约为模块的 %1 倍：参比很可能是 ug/m³，而不是按列名读入的 mg/m³</source>
        <translation>the reference reads about %1 × the modules: it is likely in ug/m³, not in mg/m³ as its column&apos;s name says</translation>
    </message>
    <message>
        <source>参比的时间移动 %1 小时后，模块与它吻合得多（R² %2，不移动时 %3）：参比或记录的时区很可能有误</source>
        <translation>the modules agree far better with the reference&apos;s times moved by %1 h (R² %2, unmoved %3): the time zone of the reference or of the records is likely wrong</translation>
    </message>
    <message>
        <source>参比的日期中没有大于 12 的日：按日在前读入（若是月在前，可用 vt28c71 compare --time-format month-first 对比）</source>
        <translation>no day above 12 in the reference&apos;s dates: read day first (if they are month first, vt28c71 compare --time-format month-first compares them so)</translation>
    </message>
    <message>
        <source>%1：最后一行不完整，未计入</source>
        <translation>%1: its last line was cut short and is left out</translation>
    </message>
    <message>
        <source>文件中没有数据行</source>
        <translation>the file holds no lines of data</translation>
    </message>
    <message>
        <source>看不出字段的分隔方式（最后一行中没有制表符、;、, 或 |）</source>
        <translation>cannot tell how the fields are separated (no tab, &apos;;&apos;, &apos;,&apos; or &apos;|&apos; in the last line)</translation>
    </message>
    <message>
        <source>前 %1 行中没有数据（%2 个以 %3 分隔、含有数字的字段）</source>
        <translation>no data in the first %1 lines (%2 fields separated by %3, a number among them)</translation>
    </message>
    <message>
        <source>制表符</source>
        <translation>tab</translation>
    </message>
    <message>
        <source>没有第 %1 列：文件只有第 1 到 %2 列</source>
        <translation>no column %1: the file has columns 1 to %2</translation>
    </message>
    <message>
        <source>没有名为“%1”的列（各列：%2）</source>
        <translation>no column named &apos;%1&apos; (its columns: %2)</translation>
    </message>
    <message>
        <source>文件没有列名行，找不到名为“%1”的列</source>
        <translation>the file has no column line: no column named &apos;%1&apos;</translation>
    </message>
    <message>
        <source>找不到时间列（可用 vt28c71 compare --time-column 指定）</source>
        <translation>no time column found (vt28c71 compare --time-column names it)</translation>
    </message>
    <message>
        <source>找不到 %1 列（可用 vt28c71 compare --value-column 指定）</source>
        <translation>no %1 column found (vt28c71 compare --value-column names it)</translation>
    </message>
    <message>
        <source>读数列就是时间列（可用 vt28c71 compare --value-column 指定）</source>
        <translation>the value column is the time column (vt28c71 compare --value-column names another)</translation>
    </message>
    <message>
        <source>%1 列的时间（“%2”）格式无法识别（可用 vt28c71 compare --time-format 指定）</source>
        <translation>the times of column %1 (&apos;%2&apos;) are in no form this reader knows (vt28c71 compare --time-format gives it)</translation>
    </message>
    <message>
        <source>“%1”既不是 UTC 偏移（+08:00），也不是本系统认识的时区（Europe/Berlin）</source>
        <translation>&apos;%1&apos; is no UTC offset (+08:00) and no time zone this system knows (Europe/Berlin)</translation>
    </message>
    <message>
        <source>第 %1 行：%2 个字段，数据应有 %3 个</source>
        <translation>line %1: %2 fields where the data has %3</translation>
    </message>
    <message>
        <source>第 %1 行：时间“%2”不符合文件的格式（%3）</source>
        <translation>line %1: the time &apos;%2&apos; is not in the file&apos;s form (%3)</translation>
    </message>
    <message>
        <source>第 %1 行：时间“%2”没有 UTC 偏移，窗口不知它是哪个时区的时间（可用 vt28c71 compare --time-zone 给出时区）</source>
        <translation>line %1: the time &apos;%2&apos; carries no UTC offset, so the window cannot tell its time zone (vt28c71 compare --time-zone gives it)</translation>
    </message>
    <message>
        <source>第 %1 行：时间“%2”在 %3 不存在（拨快时钟时跳过的一小时）</source>
        <translation>line %1: the time &apos;%2&apos; does not exist in %3 (the hour skipped when the clocks go forward)</translation>
    </message>
    <message>
        <source>第 %1 行：%2 列的值“%3”不是数字（小数点为“%4”）</source>
        <translation>line %1: the value &apos;%3&apos; in column %2 is no number (decimal mark &apos;%4&apos;)</translation>
    </message>
    <message>
        <source>%1 列没有读数</source>
        <translation>column %1 holds no values</translation>
    </message>
</context>
<context>
    <name>MarkerPanel</name>
    <message>
        <source>导出区间…</source>
        <translation>Export range…</translation>
    </message>
    <message>
        <source>把两个标记之间的交换保存为记录文件</source>
        <translation>Saves the exchanges between the two markers as a record file</translation>
    </message>
    <message>
        <source>清除标记</source>
        <translation>Clear markers</translation>
    </message>
    <message>
        <source>读数</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>标记 1</source>
        <translation>Marker 1</translation>
    </message>
    <message>
        <source>标记 2</source>
        <translation>Marker 2</translation>
    </message>
    <message>
        <source>差值 (2−1)</source>
        <translation>Difference (2−1)</translation>
    </message>
    <message>
        <source>数量</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>最小</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>平均</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>标记 %1：%2</source>
        <translation>Marker %1: %2</translation>
    </message>
    <message>
        <source>（Ctrl+%1设置）</source>
        <translation>(Ctrl+%1 to set)</translation>
    </message>
    <message>
        <source>单击</source>
        <translation>click</translation>
    </message>
    <message>
        <source>右击</source>
        <translation>right-click</translation>
    </message>
    <message>
        <source>区间较早的部分已不逐条保留：那里的数量、最小、最大和平均来自每 %1 的汇总，按整段计入</source>
        <translation>The range&apos;s earlier part is no longer kept exchange by exchange: its count, min, max and mean there come from the %1 summaries, each counted whole</translation>
    </message>
    <message>
        <source>导出区间</source>
        <translation>Export range</translation>
    </message>
    <message>
        <source>记录文件 (*.csv)</source>
        <translation>Record files (*.csv)</translation>
    </message>
    <message>
        <source>已导出区间到 %1</source>
        <translation>Range exported to %1</translation>
    </message>
    <message>
        <source>无法导出区间到 %1（%2）。请选择可写的文件夹。</source>
        <translation>Cannot export the range to %1 (%2). Choose a writable folder.</translation>
    </message>
</context>
<context>
    <name>ModulePanel</name>
    <message>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>全部模块</source>
        <translation>All modules</translation>
    </message>
    <message>
        <source>统计与检查</source>
        <translation>Statistics and checks</translation>
    </message>
    <message>
        <source>模块间比较</source>
        <translation>Between modules</translation>
    </message>
    <message>
        <source>地址 %1</source>
        <translation>address %1</translation>
    </message>
    <message>
        <source>%1 地址 %2</source>
        <translation>%1 address %2</translation>
    </message>
</context>
<context>
    <name>PastRunView</name>
    <message>
        <source>正在读取 %1…</source>
        <translation>Reading %1…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>跟随</source>
        <translation>Follow</translation>
    </message>
    <message>
        <source>文件仍在写入时，每秒读入新写的行</source>
        <translation>While the file is still being written, reads the new lines every second</translation>
    </message>
    <message>
        <source>已取消读取 %1。</source>
        <translation>Reading %1 cancelled.</translation>
    </message>
    <message>
        <source>%1 不是记录文件：它的第一行不是“# VT28C71-DS record”。请打开本程序或 vt28c71 log 写的记录文件。</source>
        <translation>%1 is no record file: its first line is not &quot;# VT28C71-DS record&quot;. Open a record file written by this program or by vt28c71 log.</translation>
    </message>
    <message>
        <source>%1 是文件夹，不是记录文件。</source>
        <translation>%1 is a folder, not a record file.</translation>
    </message>
    <message>
        <source>无法打开 %1（%2）。</source>
        <translation>%1 cannot be opened (%2).</translation>
    </message>
    <message>
        <source>%1 的文件头不完整，无法读取（%2）。</source>
        <translation>The header of %1 is incomplete; it cannot be read (%2).</translation>
    </message>
    <message>
        <source>文件：%1    串口：%2    模块：%3    开始：%4    共 %5 条交换</source>
        <translation>File: %1    Port: %2    Modules: %3    Started: %4    %5 exchanges</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>文件中没有交换记录。</source>
        <translation>The file holds no exchanges.</translation>
    </message>
    <message>
        <source>第 %1 行无法解析（%2）：此前的 %3 条照常显示，其后的行未读入。</source>
        <translation>Line %1 cannot be read (%2): the %3 before it are shown, the lines after it are not read.</translation>
    </message>
    <message>
        <source>%1 行的结果本程序不认识（%2）：按原样显示在历史中，不计入统计和趋势。</source>
        <translation>%1 lines have results this program does not know (%2): shown as they are in the history, left out of the statistics and the trend.</translation>
    </message>
    <message>
        <source>最后一行不完整（运行可能被中断），未读入。</source>
        <translation>The last line is incomplete (the run may have been cut off) and was not read.</translation>
    </message>
    <message>
        <source>文件在打开后仍在增长（可能是正在运行的 vt28c71 log）：勾选“跟随”读入新写的行。</source>
        <translation>The file has grown since it was opened (perhaps a vt28c71 log still running): tick &quot;Follow&quot; to read the new lines.</translation>
    </message>
    <message>
        <source>正在跟随文件，新写的行每秒读入。</source>
        <translation>Following the file: new lines are read every second.</translation>
    </message>
    <message>
        <source>文件尚未读完</source>
        <translation>the file is not read to its end yet</translation>
    </message>
</context>
<context>
    <name>PortTooltip</name>
    <message>
        <source>设备已断开，串口已关闭</source>
        <translation>Device disconnected, port closed</translation>
    </message>
    <message>
        <source>设备已重新接入（%1），按“打开串口”即可重新打开</source>
        <translation>The device is back (%1): press &quot;Open&quot; to open it again</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>这个端口没有设备：请接上USB-RS485转换器，或输入设备路径</source>
        <translation>This port has no device: plug in the USB-RS485 adapter, or enter the device path</translation>
    </message>
    <message>
        <source>端口不接受波特率 %1：%2</source>
        <translation>The port does not accept %1 baud: %2</translation>
    </message>
    <message>
        <source>端口打不开：%1</source>
        <translation>The port cannot be opened: %1</translation>
    </message>
</context>
<context>
    <name>RecordWindow</name>
    <message>
        <source>模块地址 %1</source>
        <translation>Module address %1</translation>
    </message>
    <message>
        <source>把内存中完整保留的最近 %1 条交换保存为记录文件；更早的只保留为趋势和统计的汇总</source>
        <translation>Saves the last %1 exchanges, kept whole in memory, as a record file; earlier ones are kept only as summaries for the trend and the statistics</translation>
    </message>
    <message>
        <source>文件夹…</source>
        <translation>Folder…</translation>
    </message>
    <message>
        <source>选择记录文件所在的文件夹（会被记住）</source>
        <translation>Choose the folder of the record files (remembered)</translation>
    </message>
    <message>
        <source>备注：</source>
        <translation>Note:</translation>
    </message>
    <message>
        <source>备注或模块序列号，写入记录</source>
        <translation>A note or the module&apos;s serial number, written to the record</translation>
    </message>
    <message>
        <source>写入备注</source>
        <translation>Add note</translation>
    </message>
    <message>
        <source>写入序列号</source>
        <translation>Add serial</translation>
    </message>
    <message>
        <source>串口已关闭</source>
        <translation>Port closed</translation>
    </message>
    <message>
        <source>设备已断开，串口已关闭</source>
        <translation>Device disconnected, port closed</translation>
    </message>
    <message>
        <source>无法打开文件管理器。记录文件所在的文件夹：%1</source>
        <translation>The file manager cannot be opened. The folder of the record files: %1</translation>
    </message>
    <message>
        <source>选择记录文件夹</source>
        <translation>Choose the record folder</translation>
    </message>
    <message>
        <source>新的记录文件将写入 %1</source>
        <translation>New record files go to %1</translation>
    </message>
    <message>
        <source>已写入序列号：%1</source>
        <translation>Serial number written: %1</translation>
    </message>
    <message>
        <source>已写入备注：%1</source>
        <translation>Note written: %1</translation>
    </message>
    <message>
        <source>；更早的 %1 条只保留为趋势和统计的汇总</source>
        <translation>; the %1 earlier ones are kept only as summaries for the trend and the statistics</translation>
    </message>
    <message>
        <source>迟到的应答</source>
        <translation>Late reply</translation>
    </message>
    <message>
        <source>串口断开</source>
        <translation>Line lost</translation>
    </message>
    <message>
        <source>串口恢复</source>
        <translation>Line back</translation>
    </message>
    <message>
        <source>回显错误</source>
        <translation>Wrong echo</translation>
    </message>
    <message>
        <source>没有请求时收到的字节：总线上是否有其他主站或设备在发送？也请检查屏蔽和接地</source>
        <translation>Bytes received with no request out: is another master or device sending on the bus? Check the shielding and grounding too</translation>
    </message>
    <message>
        <source>收到的字节不是对该请求的应答：请检查波特率、屏蔽、接地、终端电阻，总线上是否有其他主站</source>
        <translation>The bytes received are no reply to the request: check the baud rate, shielding, grounding, termination, and whether another master is on the bus</translation>
    </message>
    <message>
        <source>模块应答慢于轮询：这是前一个请求的应答，请加长定时时长</source>
        <translation>The module answers slower than the polls: this is the reply to the previous request; lengthen the interval</translation>
    </message>
    <message>
        <source>设备已断开（USB 转换器拔出？），串口已关闭</source>
        <translation>The device went away (USB adapter pulled?); the port is closed</translation>
    </message>
    <message>
        <source>串口重新打开</source>
        <translation>Port reopened</translation>
    </message>
    <message>
        <source>转换器回显的请求与发出的不同：请检查转换器和接线；没有回显的线路请在串口选项中关闭回显</source>
        <translation>The adapter echoed a request other than the one sent: check the adapter and the wiring; on a line without echo, switch the echo off in the port options</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>请求</source>
        <translation>Request</translation>
    </message>
    <message>
        <source>应答</source>
        <translation>Reply</translation>
    </message>
    <message>
        <source>往返 (ms)</source>
        <translation>Round trip (ms)</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Hint</translation>
    </message>
    <message>
        <source>1 分钟</source>
        <translation>1 minute</translation>
    </message>
    <message>
        <source>10 分钟</source>
        <translation>10 minutes</translation>
    </message>
    <message>
        <source>1 小时</source>
        <translation>1 hour</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>测量记录</source>
        <translation>Measurement record</translation>
    </message>
    <message>
        <source>时间窗口</source>
        <translation>Time span</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>导出图片…</source>
        <translation>Save picture…</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>开始记录</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>把此后的每次通信写入文档文件夹下的“VT28C71 records”(Ctrl+R)</source>
        <translation>Writes every exchange from now on into &quot;VT28C71 records&quot; in the documents folder (Ctrl+R)</translation>
    </message>
    <message>
        <source>导出…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>应答不完整</source>
        <translation>Incomplete reply</translation>
    </message>
    <message>
        <source>记录文件：</source>
        <translation>Record file:</translation>
    </message>
    <message>
        <source>（未记录）</source>
        <translation>(not recording)</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>记录已停止：写入 %1 失败（%2）。
轮询和历史不受影响；请检查磁盘空间或文件夹后重新开始记录。</source>
        <translation>Recording stopped: writing %1 failed (%2).
Polling and the history go on; check the disk space or the folder, then start recording again.</translation>
    </message>
    <message>
        <source>（记录中，%1 条）</source>
        <translation> (recording, %1 lines)</translation>
    </message>
    <message>
        <source>（已停止，%1 条）</source>
        <translation> (stopped, %1 lines)</translation>
    </message>
    <message>
        <source>记录已停止。</source>
        <translation>Recording stopped.</translation>
    </message>
    <message>
        <source>正在记录：每次通信结束时写入一行。</source>
        <translation>Recording: a line is written as each exchange ends.</translation>
    </message>
    <message>
        <source>无法开始记录：不能创建 %1（%2）。
请检查文件夹是否存在、是否可写，磁盘是否已满；也可以用“文件夹…”选择另一个文件夹。</source>
        <translation>Recording cannot start: %1 cannot be made (%2).
Check that the folder exists and is writable and that the disk is not full, or choose another folder with &quot;Folder…&quot;.</translation>
    </message>
    <message>
        <source>导出测量记录</source>
        <translation>Export the measurement record</translation>
    </message>
    <message>
        <source>记录文件 (*.csv)</source>
        <translation>Record files (*.csv)</translation>
    </message>
    <message>
        <source>无法导出到 %1（%2）。请选择可写的文件夹。</source>
        <translation>Cannot export to %1 (%2). Choose a writable folder.</translation>
    </message>
    <message>
        <source>正在导出 %1 条…</source>
        <translation>Exporting %1 lines…</translation>
    </message>
    <message>
        <source>导出到 %1 失败（%2）。</source>
        <translation>Export to %1 failed (%2).</translation>
    </message>
    <message>
        <source>已导出 %1 条到 %2</source>
        <translation>%1 lines exported to %2</translation>
    </message>
    <message>
        <source>导出趋势图</source>
        <translation>Save the trend as a picture</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG pictures (*.png)</translation>
    </message>
    <message>
        <source>无法保存图片 %1。请选择可写的文件夹。</source>
        <translation>Cannot save the picture %1. Choose a writable folder.</translation>
    </message>
    <message>
        <source>非法功能码（模块不支持该功能）</source>
        <translation>Illegal function (the module does not support it)</translation>
    </message>
    <message>
        <source>非法数据地址（寄存器不存在，请检查起始地址和数据长度）</source>
        <translation>Illegal data address (no such register: check the start address and the data length)</translation>
    </message>
    <message>
        <source>非法数据值（请检查数据长度或写入的值）</source>
        <translation>Illegal data value (check the data length or the value written)</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>Slave device failure</translation>
    </message>
    <message>
        <source>已确认，正在处理</source>
        <translation>Acknowledged, in progress</translation>
    </message>
    <message>
        <source>从站设备忙，请稍后重试</source>
        <translation>Slave device busy: try again later</translation>
    </message>
    <message>
        <source>存储奇偶性差错</source>
        <translation>Memory parity error</translation>
    </message>
    <message>
        <source>网关路径不可用</source>
        <translation>Gateway path unavailable</translation>
    </message>
    <message>
        <source>网关目标设备无响应</source>
        <translation>Gateway target device failed to respond</translation>
    </message>
    <message>
        <source>未知异常码</source>
        <translation>Unknown exception code</translation>
    </message>
    <message>
        <source>正常</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>No reply</translation>
    </message>
    <message>
        <source>CRC 错误</source>
        <translation>CRC error</translation>
    </message>
    <message>
        <source>异常 %1</source>
        <translation>Exception %1</translation>
    </message>
    <message>
        <source>地址不符</source>
        <translation>Wrong address</translation>
    </message>
    <message>
        <source>功能码不符</source>
        <translation>Wrong function</translation>
    </message>
    <message>
        <source>噪声</source>
        <translation>Noise</translation>
    </message>
    <message>
        <source>请检查设备地址、波特率和 A/B 接线</source>
        <translation>Check the device address, the baud rate and the A/B wiring</translation>
    </message>
    <message>
        <source>请检查接线、终端电阻和波特率</source>
        <translation>Check the wiring, the termination and the baud rate</translation>
    </message>
    <message>
        <source>应答中断：请检查波特率和接线，轮询间隔是否过短</source>
        <translation>The reply broke off: check the baud rate and the wiring, and whether the interval is too short</translation>
    </message>
    <message>
        <source>应答来自其他地址：请检查设备地址，总线上是否有其他设备</source>
        <translation>The reply came from another address: check the device address and whether other devices are on the bus</translation>
    </message>
    <message>
        <source>应答的功能码与请求不符：请检查总线上的设备</source>
        <translation>The reply&apos;s function code differs from the request&apos;s: check the devices on the bus</translation>
    </message>
    <message>
        <source>PM2.5 不大于 PM10 (%1)</source>
        <translation>PM2.5 not above PM10 (%1)</translation>
    </message>
    <message>
        <source>读数在量程内 (%1)</source>
        <translation>Readings within range (%1)</translation>
    </message>
    <message>
        <source>读数在变化 (%1)</source>
        <translation>Readings change (%1)</translation>
    </message>
    <message>
        <source>预热 (%1)</source>
        <translation>Warm-up (%1)</translation>
    </message>
    <message>
        <source>轮询间隔够长 (%1)</source>
        <translation>Interval long enough (%1)</translation>
    </message>
    <message>
        <source>最新</source>
        <translation>Latest</translation>
    </message>
    <message>
        <source>最小</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>平均</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>1 分钟均值</source>
        <translation>1-minute mean</translation>
    </message>
    <message>
        <source>15 分钟均值</source>
        <translation>15-minute mean</translation>
    </message>
    <message>
        <source>1 小时均值</source>
        <translation>1-hour mean</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>Pass</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Fail</translation>
    </message>
    <message>
        <source>统计</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>异常应答</source>
        <translation>Exception replies</translation>
    </message>
    <message>
        <source>应答率</source>
        <translation>Reply rate</translation>
    </message>
    <message>
        <source>请求数</source>
        <translation>Requests</translation>
    </message>
    <message>
        <source>往返中位数</source>
        <translation>Round trip median</translation>
    </message>
    <message>
        <source>往返 p99</source>
        <translation>Round trip p99</translation>
    </message>
    <message>
        <source>读数 (ug/m³，预热期读数不计入均值)</source>
        <translation>Readings (ug/m³; readings in warm-up are left out of the means)</translation>
    </message>
    <message>
        <source> (不完整)</source>
        <translation> (partial)</translation>
    </message>
    <message>
        <source>检查</source>
        <translation>Checks</translation>
    </message>
    <message>
        <source>%1 次</source>
        <translation>%1×</translation>
    </message>
    <message>
        <source>最近 %1</source>
        <translation>last %1</translation>
    </message>
    <message>
        <source>冻结至 %1</source>
        <translation>frozen %1</translation>
    </message>
    <message>
        <source>本程序不认识的结果，按文件原样显示</source>
        <translation>A result this program does not know, shown as the file has it</translation>
    </message>
    <message>
        <source>设备已重新接入（%1），按“打开串口”即可重新打开</source>
        <translation>The device is back (%1): press &quot;Open&quot; to open it again</translation>
    </message>
    <message>
        <source>对比按记录文件计算：请先“开始记录”，记录一段时间后再对比。</source>
        <translation>The comparison is computed from the record files: &quot;Start recording&quot; first, record for a while, then compare.</translation>
    </message>
</context>
<context>
    <name>ReferenceTools</name>
    <message>
        <source>添加参比…</source>
        <translation>Add reference…</translation>
    </message>
    <message>
        <source>参比仪器的 CSV 文件：其读数画在趋势图上，并可与各模块对比</source>
        <translation>The reference instrument&apos;s CSV file: its readings are drawn on the trend and can be compared with each module</translation>
    </message>
    <message>
        <source>对比…</source>
        <translation>Compare…</translation>
    </message>
    <message>
        <source>各模块对参比的散点图、拟合线和指标（按记录文件计算，与 vt28c71 compare 相同）</source>
        <translation>Each module against the reference: scatter plot, fit and metrics (computed from the record files, as vt28c71 compare does)</translation>
    </message>
    <message>
        <source>添加参比仪器的文件</source>
        <translation>Add the reference instrument&apos;s file</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv *.txt);;所有文件 (*)</source>
        <translation>CSV files (*.csv *.txt);;All files (*)</translation>
    </message>
    <message>
        <source>无法读取参比文件 %1：%2</source>
        <translation>The reference file %1 cannot be read: %2</translation>
    </message>
    <message>
        <source>参比 %1</source>
        <translation>Reference %1</translation>
    </message>
    <message>
        <source>已添加参比 %1：%2 个读数（%3 列“%4”，%5）</source>
        <translation>Reference %1 added: %2 readings (%3 column &quot;%4&quot;, %5)</translation>
    </message>
    <message>
        <source>mg/m³（指定），换算为 ug/m³</source>
        <translation>mg/m³ (as chosen), converted to ug/m³</translation>
    </message>
    <message>
        <source>ug/m³（指定）</source>
        <translation>ug/m³ (as chosen)</translation>
    </message>
    <message>
        <source>mg/m³（据列名），换算为 ug/m³</source>
        <translation>mg/m³ (from the column&apos;s name), converted to ug/m³</translation>
    </message>
    <message>
        <source>ug/m³（据列名）</source>
        <translation>ug/m³ (from the column&apos;s name)</translation>
    </message>
    <message>
        <source>列名未注明单位，按 ug/m³ 读入</source>
        <translation>no unit named in the column, read as ug/m³</translation>
    </message>
</context>
<context>
    <name>RunSwitch</name>
    <message>
        <source>运行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>实时运行，或打开的记录文件（每个文件单独显示，不与实时数据混合）</source>
        <translation>The live run, or a record file opened (each shown on its own, never mixed with the live data)</translation>
    </message>
    <message>
        <source>打开记录…</source>
        <translation>Open record…</translation>
    </message>
    <message>
        <source>打开一个或多个记录文件（也可以把文件拖到窗口上）</source>
        <translation>Opens one or more record files (files can also be dropped on the window)</translation>
    </message>
    <message>
        <source>关闭文件</source>
        <translation>Close file</translation>
    </message>
    <message>
        <source>实时</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>没有打开的记录。用“打开记录…”或把记录文件拖到这里。</source>
        <translation>No record open. Use &quot;Open record…&quot; or drop record files here.</translation>
    </message>
    <message>
        <source>打开记录</source>
        <translation>Open record</translation>
    </message>
    <message>
        <source>记录文件 (*.csv);;所有文件 (*)</source>
        <translation>Record files (*.csv);;All files (*)</translation>
    </message>
</context>
<context>
    <name>SpreadView</name>
    <message>
        <source>还没有一轮读数可以比较</source>
        <translation>No round of readings to compare yet</translation>
    </message>
    <message>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>PM2.5 偏差</source>
        <translation>PM2.5 deviation</translation>
    </message>
    <message>
        <source>PM10 偏差</source>
        <translation>PM10 deviation</translation>
    </message>
    <message>
        <source>平均偏差</source>
        <translation>Mean deviation</translation>
    </message>
    <message>
        <source>一致 (spread)</source>
        <translation>Agree (spread)</translation>
    </message>
    <message>
        <source>偏差：本轮读数减去其他模块的中位数，ug/m³ (%)。超出 ±(%1 ug/m³ + %2 %) 持续 %3 秒即警告。</source>
        <translation>Deviation: the round&apos;s reading less the median of the other modules, ug/m³ (%). Outside ±(%1 ug/m³ + %2 %) for %3 s is a warning.</translation>
    </message>
    <message>
        <source>本轮 PM2.5 %1–%2 ug/m³，PM10 %3–%4 ug/m³（共 %5 轮）</source>
        <translation>This round PM2.5 %1–%2 ug/m³, PM10 %3–%4 ug/m³ (%5 rounds)</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>Pass</translation>
    </message>
    <message>
        <source>%1，%2 次</source>
        <translation>%1, %2×</translation>
    </message>
</context>
<context>
    <name>TrendView</name>
    <message numerus="yes">
        <source>%n 小时</source>
        <translation>
            <numerusform>%n hour</numerusform>
            <numerusform>%n hours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 分钟</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 秒</source>
        <translation>
            <numerusform>%n second</numerusform>
            <numerusform>%n seconds</numerusform>
        </translation>
    </message>
    <message>
        <source>分辨率：%1</source>
        <translation>Resolution: %1</translation>
    </message>
    <message>
        <source>已缩放：不随新读数移动，双击复原</source>
        <translation>Zoomed: stays put as readings come; double-click to go back</translation>
    </message>
</context>
<context>
    <name>ViewerWindow</name>
    <message>
        <source>测量记录</source>
        <translation>Measurement record</translation>
    </message>
</context>
<context>
    <name>controller::PortWords</name>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source> %1 (pid %2) </source>
        <translation>%1 (pid %2)</translation>
    </message>
    <message>
        <source>进程</source>
        <translation>a process</translation>
    </message>
    <message>
        <source>另一个程序</source>
        <translation>another program</translation>
    </message>
    <message>
        <source>被%1独占</source>
        <translation>held exclusively by %1</translation>
    </message>
    <message>
        <source>被%1加锁占用</source>
        <translation>locked by %1</translation>
    </message>
    <message>
        <source>被%1占用，锁文件 %2</source>
        <translation>in use by %1, lock file %2</translation>
    </message>
    <message>
        <source>被%1占用</source>
        <translation>in use by %1</translation>
    </message>
    <message>
        <source>这个端口号没有对应的设备</source>
        <translation>no device has this port number</translation>
    </message>
    <message>
        <source>无此设备</source>
        <translation>no such device</translation>
    </message>
    <message>
        <source>不是串口设备</source>
        <translation>not a serial device</translation>
    </message>
    <message>
        <source>没有权限打开该设备，请向管理员申请读写权限</source>
        <translation>no permission to open the device: ask the administrator for read and write access</translation>
    </message>
    <message>
        <source>没有权限：请把自己加入 %1 组：sudo usermod -aG %1 $USER，然后重新登录</source>
        <translation>no permission: add yourself to the %1 group (sudo usermod -aG %1 $USER), then log in again</translation>
    </message>
    <message>
        <source>打开失败</source>
        <translation>could not be opened</translation>
    </message>
</context>
<context>
    <name>controller::frmMain</name>
    <message>
        <source>串口已打开或被占用！</source>
        <translation>The port is already open or in use!</translation>
    </message>
    <message>
        <source>出错提示</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>请选择端口</source>
        <translation>Please choose a port</translation>
    </message>
    <message>
        <source>你输入的设备地址格式有误!</source>
        <translation>The device address you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的功能码格式有误!</source>
        <translation>The function code you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的数据长度格式有误!</source>
        <translation>The data length you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的起始地址格式有误!</source>
        <translation>The start address you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的数据长度格式有误,正确的值应该为1-9!</source>
        <translation>The data length you entered is not valid, it must be 1-9!</translation>
    </message>
    <message>
        <source>打开串口出错，请确定串口是否已被占用</source>
        <translation>The port could not be opened; check whether another program is using it</translation>
    </message>
    <message>
        <source>你输入的定时时长格式有误，应该为数字，值范围为100-60000!</source>
        <translation>The interval you entered is not valid: it must be a number from 100 to 60000!</translation>
    </message>
    <message>
        <source>你输入的定时时长格式有误，应该为数字，值范围为50-60000!</source>
        <translation>The interval you entered is not valid: it must be a number from 50 to 60000!</translation>
    </message>
    <message>
        <source>你输入的原设备地址格式有误!</source>
        <translation>The current device address you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的目标设备地址格式有误!</source>
        <translation>The new device address you entered is not valid!</translation>
    </message>
    <message>
        <source>请指定正确的设备地址，正确值范围为1-250</source>
        <translation>Please give a valid device address, from 1 to 250</translation>
    </message>
    <message>
        <source>请指定正确的设备地址，正确值范围为1-250!</source>
        <translation>Please give a valid device address, from 1 to 250!</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>串口设置</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>MODBUS设置</source>
        <translation>MODBUS settings</translation>
    </message>
    <message>
        <source>设备地址修改操作</source>
        <translation>Change the device address</translation>
    </message>
    <message>
        <source>数据及参数查询</source>
        <translation>Data and parameters</translation>
    </message>
    <message>
        <source>串口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud</translation>
    </message>
    <message>
        <source>校验位</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>无校验</source>
        <translation>None</translation>
    </message>
    <message>
        <source>数据位</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>串口发送数据</source>
        <translation>Data sent</translation>
    </message>
    <message>
        <source>串口接收数据</source>
        <translation>Data received</translation>
    </message>
    <message>
        <source>成功接收/循环 计数</source>
        <translation>Replies / polls</translation>
    </message>
    <message>
        <source>设备地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>功 能 码</source>
        <translation>Function</translation>
    </message>
    <message>
        <source>超始地址</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>数据长度</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>将地址      修改为  </source>
        <translation>Change       to  </translation>
    </message>
    <message>
        <source>执行</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>读地址</source>
        <translation>Read address</translation>
    </message>
    <message>
        <source>PM2.5浓度</source>
        <translation>PM2.5 conc.</translation>
    </message>
    <message>
        <source>ug/m3  值范围:0-999.9</source>
        <translation>ug/m3  range: 0-999.9</translation>
    </message>
    <message>
        <source>PM10浓度</source>
        <translation>PM10 conc.</translation>
    </message>
    <message>
        <source>ug/m3  值范围:0-1999.9</source>
        <translation>ug/m3  range: 0-1999.9</translation>
    </message>
    <message>
        <source>定时时长(ms)</source>
        <translation>Interval (ms)</translation>
    </message>
    <message>
        <source>单次</source>
        <translation>Once</translation>
    </message>
    <message>
        <source>循环</source>
        <translation>Cyclic</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>VT28C71-DS粉尘传感器PM2.5及PM1.0测试软件</source>
        <translation>VT28C71-DS Dust Sensor PM2.5 and PM1.0 Tester</translation>
    </message>
    <message>
        <source>数据采集通讯状态指示</source>
        <translation>Data acquisition link status</translation>
    </message>
</context>
<context>
    <name>recordwindow::Loader</name>
    <message>
        <source>找不到 %1（查找位置：%2）</source>
        <translation>%1 not found (looked in: %2)</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>report::UnitReport</name>
    <message>
        <source>应答率</source>
        <translation>Reply rate</translation>
    </message>
    <message>
        <source>CRC 错误</source>
        <translation>CRC error</translation>
    </message>
    <message>
        <source>PM2.5 高于 PM10 的读数</source>
        <translation>Readings with PM2.5 above PM10</translation>
    </message>
    <message>
        <source>超出量程的读数</source>
        <translation>Readings out of range</translation>
    </message>
    <message>
        <source>读数不变的最长时间</source>
        <translation>Longest time without a change</translation>
    </message>
    <message>
        <source>PM2.5 平均值与参考</source>
        <translation>PM2.5 mean against the reference</translation>
    </message>
    <message>
        <source>PM10 平均值与参考</source>
        <translation>PM10 mean against the reference</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Aborted</translation>
    </message>
    <message>
        <source>检查项</source>
        <translation>Criterion</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>测量值</source>
        <translation>Measured</translation>
    </message>
    <message>
        <source>限值</source>
        <translation>Limit</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>参考</source>
        <translation>Reference</translation>
    </message>
    <message>
        <source>合格</source>
        <translation>met</translation>
    </message>
    <message>
        <source>不合格</source>
        <translation>missed</translation>
    </message>
    <message>
        <source>无法计算</source>
        <translation>cannot be computed</translation>
    </message>
    <message>
        <source>测试时间内没有读数。</source>
        <translation>No readings in the test time.</translation>
    </message>
    <message>
        <source>VT28C71-DS 测试报告</source>
        <translation>VT28C71-DS test report</translation>
    </message>
    <message>
        <source>未通过</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>测试中止</source>
        <translation>Test aborted</translation>
    </message>
    <message>
        <source>趋势</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>工位</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>开始（预热）</source>
        <translation>Started (warm-up)</translation>
    </message>
    <message>
        <source>测试时间</source>
        <translation>Test time</translation>
    </message>
    <message>
        <source>结束</source>
        <translation>Ended</translation>
    </message>
    <message>
        <source>请求 / 应答</source>
        <translation>Requests / replies</translation>
    </message>
    <message>
        <source>PM2.5 平均值</source>
        <translation>PM2.5 mean</translation>
    </message>
    <message>
        <source>PM10 平均值</source>
        <translation>PM10 mean</translation>
    </message>
    <message>
        <source>测试计划</source>
        <translation>Test plan</translation>
    </message>
    <message>
        <source>内置计划</source>
        <translation>built-in plan</translation>
    </message>
    <message>
        <source>记录文件</source>
        <translation>Record file</translation>
    </message>
</context>
<context>
    <name>station::AddressingPage</name>
    <message>
        <source>开始编址</source>
        <translation>Start addressing</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>一次只接一个新模块，然后按“开始编址”。</source>
        <translation>Connect one new module at a time, then press &quot;Start addressing&quot;.</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud</translation>
    </message>
    <message>
        <source>起始地址</source>
        <translation>First address</translation>
    </message>
    <message>
        <source>工位</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>已分配的地址</source>
        <translation>Addresses given</translation>
    </message>
    <message>
        <source>新地址</source>
        <translation>New address</translation>
    </message>
    <message>
        <source>站点记录不能用：%1</source>
        <translation>The station log cannot be used: %1</translation>
    </message>
    <message>
        <source>请接上一个新模块（它将得到地址 %1）……</source>
        <translation>Connect a new module (it will get address %1)…</translation>
    </message>
    <message>
        <source>已停止。已分配的地址都记在站点记录中。</source>
        <translation>Stopped. Every address given is in the station log.</translation>
    </message>
    <message>
        <source>地址 %1 → %2，读回正常（PM2.5 %3 ug/m3，PM10 %4 ug/m3）。请把 %2 写在标签上，然后取下模块。</source>
        <translation>Address %1 → %2, read back fine (PM2.5 %3 ug/m3, PM10 %4 ug/m3). Write %2 on the label, then take the module off.</translation>
    </message>
    <message>
        <source>线上不止一个模块在回答（回答乱了或重复了）。请只留一个模块，其余取下。</source>
        <translation>More than one module answers on the line (garbled or repeated replies). Leave one module only and take the others off.</translation>
    </message>
    <message>
        <source>地址 %1 的模块拒绝了新地址 %2（异常 %3）。请把这个模块放在一边。</source>
        <translation>The module at address %1 refused the new address %2 (exception %3). Put this module aside.</translation>
    </message>
    <message>
        <source>模块没有接受地址 %1，仍在地址 %2 回答。请把这个模块放在一边；地址 %1 仍可用。</source>
        <translation>The module did not take address %1 and still answers at %2. Put this module aside; address %1 is still free.</translation>
    </message>
    <message>
        <source>模块已被分配地址 %1，但在该地址读回失败。地址 %1 算作已分配；请检查这个模块。</source>
        <translation>The module was given address %1 but could not be read back there. Address %1 counts as given; check this module.</translation>
    </message>
    <message>
        <source>从起始地址到 %1 的地址都已分配。请选择较小的起始地址。</source>
        <translation>Every address from the first address to %1 is given. Choose a lower first address.</translation>
    </message>
    <message>
        <source>端口出错：%1。请检查转换器，然后重新开始。</source>
        <translation>Port error: %1. Check the adapter, then start again.</translation>
    </message>
    <message>
        <source>设备已断开</source>
        <translation>the device was disconnected</translation>
    </message>
    <message>
        <source>模块现在的地址是 %1，但站点记录写不进去：%2</source>
        <translation>The module now has address %1, but the station log cannot be written: %2</translation>
    </message>
</context>
<context>
    <name>station::SlotsPage</name>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>槽位数</source>
        <translation>Slots</translation>
    </message>
    <message>
        <source>扫描序列号</source>
        <translation>Scan the serial number</translation>
    </message>
    <message>
        <source>扫描或输入每个模块的序列号，回车后转到下一个槽位；然后按“开始测试”。</source>
        <translation>Scan or type the serial number of each module; Enter moves to the next slot. Then press &quot;Start test&quot;.</translation>
    </message>
    <message>
        <source>开始测试</source>
        <translation>Start test</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>内置计划</source>
        <translation>built-in plan</translation>
    </message>
    <message>
        <source>无参考</source>
        <translation>No reference</translation>
    </message>
    <message>
        <source>批次中位数</source>
        <translation>Median of the batch</translation>
    </message>
    <message>
        <source>总线上的参考模块（地址）</source>
        <translation>Reference module on the bus (address)</translation>
    </message>
    <message>
        <source>参考文件</source>
        <translation>Reference file</translation>
    </message>
    <message>
        <source>剩余</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud</translation>
    </message>
    <message>
        <source>测试计划</source>
        <translation>Test plan</translation>
    </message>
    <message>
        <source>参考</source>
        <translation>Reference</translation>
    </message>
    <message>
        <source>重测</source>
        <translation>Retest</translation>
    </message>
    <message>
        <source>槽位 %1 缺少序列号、端口或有效地址（1-249）。</source>
        <translation>Slot %1 lacks a serial number, a port or a valid address (1-249).</translation>
    </message>
    <message>
        <source>测试计划有误：%1</source>
        <translation>The test plan is wrong: %1</translation>
    </message>
    <message>
        <source>请输入参考模块的地址（1-249）。</source>
        <translation>Enter the reference module&apos;s address (1-249).</translation>
    </message>
    <message>
        <source>请输入参考文件的路径。</source>
        <translation>Enter the reference file&apos;s path.</translation>
    </message>
    <message>
        <source>预热中</source>
        <translation>Warming up</translation>
    </message>
    <message>
        <source>测试中……</source>
        <translation>Testing…</translation>
    </message>
    <message>
        <source>槽位 %1 重测中……</source>
        <translation>Retesting slot %1…</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>测试中</source>
        <translation>Testing</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>PASS</translation>
    </message>
    <message>
        <source>失败：%1</source>
        <translation>FAIL: %1</translation>
    </message>
    <message>
        <source>中止：%1</source>
        <translation>ABORTED: %1</translation>
    </message>
    <message>
        <source>站点记录写不进去：%1</source>
        <translation>The station log cannot be written: %1</translation>
    </message>
    <message>
        <source>测试完成。报告和站点记录在 %1。</source>
        <translation>Test done. The reports and the station log are in %1.</translation>
    </message>
</context>
<context>
    <name>station::StationWindow</name>
    <message>
        <source>VT28C71-DS 测试工位</source>
        <translation>VT28C71-DS test station</translation>
    </message>
    <message>
        <source>编址</source>
        <translation>Addressing</translation>
    </message>
    <message>
        <source>批量测试</source>
        <translation>Batch test</translation>
    </message>
    <message>
        <source>工位</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>工位文件夹…</source>
        <translation>Station folder…</translation>
    </message>
    <message>
        <source>工位文件夹：%1</source>
        <translation>Station folder: %1</translation>
    </message>
    <message>
        <source>编址或测试进行中：结束后再换工位文件夹</source>
        <translation>Addressing or a test is running: change the station folder when it has ended</translation>
    </message>
    <message>
        <source>工位文件夹</source>
        <translation>Station folder</translation>
    </message>
</context>
<context>
    <name>ui::PortOptionsDialog</name>
    <message>
        <source>RS-485 模式（由 RTS 切换收发方向）</source>
        <translation>RS-485 mode (RTS switches the direction)</translation>
    </message>
    <message>
        <source>串口选项</source>
        <translation>Port options</translation>
    </message>
    <message>
        <source>设备：%1</source>
        <translation>Device: %1</translation>
    </message>
    <message>
        <source>关闭（线路没有回显）</source>
        <translation>Off (the line has no echo)</translation>
    </message>
    <message>
        <source>开启（每个请求都有回显）</source>
        <translation>On (every request is echoed)</translation>
    </message>
    <message>
        <source>自动（首次读取时识别）</source>
        <translation>Automatic (found at the first read)</translation>
    </message>
    <message>
        <source>回显：</source>
        <translation>Echo:</translation>
    </message>
    <message>
        <source>发送前 RTS：</source>
        <translation>RTS before sending:</translation>
    </message>
    <message>
        <source>发送后 RTS：</source>
        <translation>RTS after sending:</translation>
    </message>
    <message>
        <source>高电平</source>
        <translation>High</translation>
    </message>
    <message>
        <source>低电平</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>发送时 RTS：</source>
        <translation>RTS while sending:</translation>
    </message>
    <message>
        <source>驱动程序拒绝了 RS-485 模式：%1</source>
        <translation>The driver refused the RS-485 mode: %1</translation>
    </message>
    <message>
        <source>更改在下次打开串口时生效。</source>
        <translation>Changes take effect the next time the port is opened.</translation>
    </message>
</context>
<context>
    <name>ui::PortTooltip</name>
    <message>
        <source>无设备</source>
        <translation>No device</translation>
    </message>
</context>
<context>
    <name>ui::Tool</name>
    <message>
        <source>测量记录…</source>
        <translation>Measurement record…</translation>
    </message>
    <message>
        <source>串口选项…</source>
        <translation>Port options…</translation>
    </message>
    <message>
        <source>无法打开测量记录窗口：%1</source>
        <translation>The measurement record window cannot be opened: %1</translation>
    </message>
    <message>
        <source>该串口号没有对应的设备。</source>
        <translation>No device has this port number.</translation>
    </message>
</context>
</TS>
